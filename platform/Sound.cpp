#include "platform/Sound.h"

#include <allegro.h>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ReadFile.h"

namespace {

// Written by the build into the run directory, which is the game's working directory: the
// patches from a SoundFont when the build had one, else an index of the system's freepats.
constexpr const char* PATCH_DATAFILE = "patches/patches.dat";
constexpr const char* PATCH_INDEX = "patches/default.cfg";

// Every GUS patch starts with this; DIGMID's loader wants nothing else.
constexpr char PATCH_MAGIC[] = "GF1PATCH";
constexpr size_t PATCH_MAGIC_SIZE = sizeof PATCH_MAGIC - 1;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string absolute(const char* relative) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return relative;
    return std::string(cwd) + "/" + relative;
}

// The patch set's name as Allegro's configuration text can hold it. That text is read line by
// line and each value trimmed, so a full name with a line break (or blanks at either end) would
// be cut short and the music lost; such a name goes as relative, which Allegro resolves against
// the working folder: the data folder, for the whole run.
std::string config_value(const std::string& full, const char* relative) {
    const bool fits = !full.empty() && full.find_first_of("\r\n") == std::string::npos &&
                      !isspace(static_cast<unsigned char>(full.front())) &&
                      !isspace(static_cast<unsigned char>(full.back()));
    return fits ? full : std::string("./") + relative;
}

bool present(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// "" when path is a regular file, else what it is instead.
std::string not_a_file(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return path + " is missing";
    if (S_ISDIR(st.st_mode))
        return path + " is a directory";
    if (!S_ISREG(st.st_mode))
        return path + " is not a plain file";
    return "";
}

bool starts_with_patch_magic(FILE* f) {
    char head[PATCH_MAGIC_SIZE];
    return fread(head, 1, sizeof head, f) == sizeof head &&
           std::string(head, sizeof head) == PATCH_MAGIC;
}

std::string check_patch_file(const std::string& path) {
    std::string problem = not_a_file(path);
    if (!problem.empty())
        return problem;
    std::string why;
    File f(readfile_fopen(path.c_str(), why));
    if (!f)
        return path + " cannot be read: " + why;
    if (!starts_with_patch_magic(f.get()))
        return path + " is not a patch file";
    return "";
}

// DIGMID's index: "N file" per program (1-128), and the drum kit as "129 begin_multipatch",
// "KEY file" lines, "end_multipatch".
std::string check_index(const std::string& path) {
    std::string why, text;
    if (File f{readfile_fopen(path.c_str(), why)}) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f.get())) > 0;)
            text.append(chunk, n);
    } else {
        return path + " cannot be read: " + why;
    }
    std::istringstream in(text);
    int patches = 0, number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first, second;
        if (!(words >> first))
            continue;
        if (first == "end_multipatch")
            continue;
        words >> second;
        const bool numbered = first.find_first_not_of("0123456789") == std::string::npos;
        if (!numbered || second.empty())
            return path + " line " + std::to_string(number) + " is not \"number file\"";
        if (second == "begin_multipatch")
            continue;
        std::string problem = check_patch_file(second);
        if (!problem.empty())
            return path + " line " + std::to_string(number) + ": " + problem;
        patches++;
    }
    if (patches == 0)
        return path + " names no patches";
    return "";
}

bool be32(FILE* f, int64_t& out) {
    unsigned char b[4];
    if (fread(b, 1, 4, f) != 4)
        return false;
    out = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    return true;
}

// A pat2dat datafile, uncompressed: "slh." "ALL.", the object count, then per object its
// properties, type, two sizes and payload. Patches must be patches, and the index that DIGMID
// reads first ("default_cfg") must be there.
std::string check_datafile(const std::string& path) {
    std::string why;
    File f(readfile_fopen(path.c_str(), why));
    if (!f)
        return path + " cannot be read: " + why;
    fseek(f.get(), 0, SEEK_END);
    const int64_t size = ftell(f.get());
    fseek(f.get(), 0, SEEK_SET);
    char magic[8];
    if (fread(magic, 1, 8, f.get()) != 8 || std::string(magic, 8) != "slh.ALL.")
        return path + " is not an uncompressed Allegro datafile";
    int64_t count;
    if (!be32(f.get(), count) || count <= 0 || count > size / 16)
        return path + " holds no patches";
    bool index = false;
    int patches = 0;
    for (int64_t i = 0; i < count; i++) {
        std::string name, type;
        for (;;) {
            char id[4];
            if (fread(id, 1, 4, f.get()) != 4)
                return path + " is cut short";
            type.assign(id, 4);
            if (type != "prop")
                break;
            char propType[4];
            int64_t length;
            if (fread(propType, 1, 4, f.get()) != 4 || !be32(f.get(), length) || length < 0 ||
                length > size - ftell(f.get()))
                return path + " has a damaged property";
            std::string value(size_t(length), '\0');
            if (fread(value.data(), 1, value.size(), f.get()) != value.size())
                return path + " is cut short";
            if (std::string(propType, 4) == "NAME")
                name = value;
        }
        int64_t packed, unpacked;
        if (!be32(f.get(), packed) || !be32(f.get(), unpacked))
            return path + " is cut short";
        const int64_t at = ftell(f.get());
        if (packed < 0 || unpacked != packed || packed > size - at)
            return path + ": object " + std::to_string(i) + " has a damaged size";
        if (type == "PAT ") {
            if (packed < int64_t(PATCH_MAGIC_SIZE) || !starts_with_patch_magic(f.get()))
                return path + ": " + (name.empty() ? "an object" : name) + " is not a patch";
            patches++;
        } else if (type == "DATA" && name == "default_cfg") {
            index = true;
        }
        fseek(f.get(), long(at + packed), SEEK_SET);
    }
    if (!index)
        return path + " has no patch index (default_cfg)";
    if (patches == 0)
        return path + " holds no patches";
    return "";
}

// All at once at start: loaded on demand, each new song would stall play for a moment.
std::string load_patches() {
    const auto start = std::chrono::steady_clock::now();
    const int failed = load_midi_patches();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    printf("MIDI patches loaded in %.2f s\n", took.count());
    return failed ? "the patches could not be loaded" : "";
}

const char* driver_name(const char* name) {
    return name && *name ? name : "none";
}

} // namespace

std::string sound_check_patches(const std::string& path) {
    std::string problem = not_a_file(path);
    if (!problem.empty())
        return problem;
    const bool datafile = path.size() >= 4 && path.compare(path.size() - 4, 4, ".dat") == 0;
    return datafile ? check_datafile(path) : check_index(path);
}

int sound_install() {
    // Allegro resolves a relative patch path against whatever the current directory is when the
    // first song is loaded, so it gets the full path.
    const std::string datafile = absolute(PATCH_DATAFILE);
    const bool useDatafile = present(datafile);
    const std::string patches = useDatafile ? datafile : absolute(PATCH_INDEX);
    std::string musicOff = sound_check_patches(patches);
    int midi = MIDI_NONE;
    if (musicOff.empty()) {
        // An override outranks the user's own allegro.cfg, so the software synthesiser is chosen
        // and finds our patches even when that file names another MIDI driver or patch set.
        const std::string settings =
            "[sound]\nmidi_card = DIGI\npatches = " +
            config_value(patches, useDatafile ? PATCH_DATAFILE : PATCH_INDEX) + "\n";
        override_config_data(settings.c_str(), int(settings.size()));
        midi = MIDI_AUTODETECT;
    }
    int result = install_sound(DIGI_AUTODETECT, midi, nullptr);
    if (result != 0 && midi != MIDI_NONE) {
        // The synthesiser alone may have failed: the sound effects do not need it.
        const std::string why = allegro_error;
        result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
        if (result == 0)
            musicOff = "the software synthesiser did not start (" + why + ")";
    }
    if (result != 0 && musicOff.empty())
        musicOff = std::string("there is no digital sound (") + allegro_error + ")";
    else if (musicOff.empty() && (!midi_driver || midi_driver->id != MIDI_DIGMID))
        musicOff = std::string("the MIDI driver is ") +
                   driver_name(midi_driver ? midi_driver->ascii_name : nullptr);
    else if (musicOff.empty())
        musicOff = load_patches();

    const bool digi = result == 0 && digi_driver && digi_driver->id != DIGI_NONE;
    const bool synth = result == 0 && midi_driver && midi_driver->id != MIDI_NONE;
    printf("Digital sound driver: %s\n", driver_name(digi ? digi_driver->ascii_name : nullptr));
    printf("MIDI driver: %s\n", driver_name(synth ? midi_driver->ascii_name : nullptr));
    if (!musicOff.empty())
        printf("music is off: %s\n", musicOff.c_str());
    return result;
}

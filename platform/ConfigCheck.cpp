/*
 * Decides whether a configuration file may reach Allegro's reader, and steers Allegro away from
 * one that may not. config_guard_allegro_file asks config_allegro_file which file Allegro would
 * pick, passes it to config_read, and on a refusal points Allegro at /dev/null. config_read
 * collects the bytes and hands them to config_text_check, which walks them one UTF-8 character at
 * a time. The reason string is filled at the point of failure and travels back up unchanged to the
 * printed line.
 */
#include "platform/ConfigCheck.h"
#include "platform/ReadFile.h"

#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Bytes of the UTF-8 character that starts with lead, 0 when lead cannot start one.
int sequence_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which already
    // have a one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Reached by a continuation byte (0x80 to 0xBF) standing where a character should start, by
    // 0xC0 and 0xC1, and by 0xF5 upwards, so 0xFD is refused here.
    return 0;
}

// The second byte's range narrows for the leads whose shortest forms or upper bound it decides.
bool second_byte_fits(unsigned char lead, unsigned char second) {
    if (lead == 0xE0)
        return second >= 0xA0 && second <= 0xBF; // no overlong three-byte forms
    if (lead == 0xED)
        return second >= 0x80 && second <= 0x9F; // no UTF-16 surrogates
    if (lead == 0xF0)
        return second >= 0x90 && second <= 0xBF; // no overlong four-byte forms
    if (lead == 0xF4)
        return second >= 0x80 && second <= 0x8F; // nothing beyond U+10FFFF
    return second >= 0x80 && second <= 0xBF;
}

bool is_allowed_control(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

std::string at(size_t offset) {
    return "at byte " + std::to_string(offset);
}

// Follows symbolic links, and any stat failure, a dangling link or a denied folder included,
// counts as absent.
bool present(const std::string& path, bool folder_counts) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (folder_counts || !S_ISDIR(st.st_mode));
}

} // namespace

bool config_text_check(const std::string& bytes, std::string& reason) {
    // Tested before the walk, so an oversized text costs no scan and its reason names the size
    // rather than some bad byte.
    if (bytes.size() > CONFIG_MAX_BYTES) {
        reason = "larger than " + std::to_string(CONFIG_MAX_BYTES / 1024) + " KiB";
        return false;
    }
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0 || (lead < 0x20 && !is_allowed_control(lead)) || lead == 0x7F) {
            reason = "a control character (" + std::to_string(lead) + ") " + at(i);
            return false;
        }
        const int length = sequence_length(lead);
        // The length is compared with the end before any later byte is read: a text ending in E2
        // 82 announces three bytes with two left, so it fails here and the loop below never runs.
        bool fits = length > 0 && i + size_t(length) <= bytes.size();
        for (int k = 1; fits && k < length; k++) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + size_t(k)]);
            // Only the second byte depends on the lead. E0 80 80 fails at k = 1 because 0x80 lies
            // below 0xA0, while E2 82 AC passes and i moves on by three.
            fits = k == 1 ? second_byte_fits(lead, c) : c >= 0x80 && c <= 0xBF;
        }
        if (!fits) {
            reason = "not UTF-8 text " + at(i);
            return false;
        }
        i += size_t(length);
    }
    return true;
}

ConfigRead config_read(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    // Never blocks, and only a file: a FIFO left in its place must not stop the game.
    const int fd = readfile_open(path.c_str(), reason);
    // Both the error number and the exact wording must match for Missing, so a change to that
    // message in readfile_open would turn an absent file into a refused one.
    if (fd < 0)
        return errno == ENOENT && reason == "there is no such file" ? ConfigRead::Missing
                                                                    : ConfigRead::Refused;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The error text is taken before close, which may set errno itself.
            reason = strerror(errno);
            close(fd);
            return ConfigRead::Refused;
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
        // Leaves once the limit is passed, however long the file is. With full reads, 16 chunks
        // make exactly 262144 bytes and are still accepted; a 17th ends the loop, and
        // config_text_check then refuses the size.
        if (bytes.size() > CONFIG_MAX_BYTES)
            break;
    }
    close(fd);
    if (!config_text_check(bytes, reason)) {
        // A refused text is dropped so that a caller ignoring the result finds nothing to parse.
        bytes.clear();
        return ConfigRead::Refused;
    }
    return ConfigRead::Read;
}

std::string config_allegro_file(const std::string& exe_dir, const char* allegro_env,
                                const char* home) {
    // Allegro's own order; ~/.allegrorc and /etc/allegrorc count even as folders, as in Allegro.
    struct Place {
        std::string path;
        bool folderCounts;
    };
    // Gathered in order of precedence, since the loop below returns the first one present. An
    // unset or empty variable adds no entry; otherwise an empty home would name a file in the root
    // folder.
    std::vector<Place> places;
    if (!exe_dir.empty())
        places.push_back({exe_dir + "/allegro.cfg", false});
    if (allegro_env && *allegro_env)
        places.push_back({std::string(allegro_env) + "/allegro.cfg", false});
    if (home && *home) {
        places.push_back({std::string(home) + "/allegro.cfg", false});
        places.push_back({std::string(home) + "/.allegrorc", true});
    }
    places.push_back({"/etc/allegro.cfg", false});
    places.push_back({"/etc/allegrorc", true});
    for (const Place& place : places)
        if (present(place.path, place.folderCounts))
            return place.path;
    return "";
}

bool config_guard_allegro_file(const std::string& exe_dir) {
    const std::string path = config_allegro_file(exe_dir, getenv("ALLEGRO"), getenv("HOME"));
    if (path.empty())
        return true;
    std::string bytes, reason;
    // Missing is treated like Read: a file that vanished since the lookup leaves nothing to guard
    // against. The bytes are discarded here, because Allegro reads the file again itself.
    if (config_read(path, bytes, reason) != ConfigRead::Refused)
        return true;
    set_config_file("/dev/null");
    printf("Allegro's settings file %s is not used: %s.\n", path.c_str(), reason.c_str());
    return false;
}

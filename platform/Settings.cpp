/*
 * Reads the player's settings from a text file into one shared object and writes them back after a
 * change. settings_load comes first: it fixes the path and fills settings through settings_parse,
 * which starts from the defaults, lets the read_ helpers replace what the file gives validly and
 * gathers a line for each problem. Code that alters a setting then calls settings_changed,
 * settings_tick waits out the delay, and settings_save turns the object into text and replaces the
 * file. The variables of the unnamed namespace carry the path, the pending change and the last
 * failure between those calls.
 */
#include "platform/Settings.h"

#include <allegro.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ConfigCheck.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

namespace {

// Indexed by Settings::shape, so the order is part of that field's meaning. The names must stay in
// lower case, since read_display lowers the player's word before comparing.
const char* const shape_names[3] = {"standard", "wide", "tall"};

// The file's layout: every section and the settings in it.
struct Known {
    const char* section;
    std::vector<const char*> names;
};
// Used only to find unknown entries; the read_ helpers look their names up themselves. A setting
// added there but not here would take effect and still be reported as "no such setting".
const Known known[] = {
    {"volume", {"music", "sound"}},
    {"display", {"fullscreen", "shape", "scale"}},
    {"keys", {"left", "right", "jump", "confirm", "back"}},
    {"pad", {"jump", "back"}},
    {"play", {"ghost"}},
};

// What the file's saving knows: where it goes, whether it holds what settings holds, and the
// last failure told (so that a folder that takes no file is told once, not at every change).
std::string file_path;
// Set by settings_changed; cleared on load and as soon as a save begins, whether or not that save
// succeeds.
bool changed = false;
float since_change = 0;
std::string failure_told;
// The file read had problems: before it is first rewritten, the player's text is kept beside it.
bool keep_damaged = false;

// Keeps the damaged file as "grubbo.cfg.old" (a second name for it: the write then replaces
// only the first), so that nothing the player wrote there is lost to the defaults.
void keep_damaged_file() {
    // Cleared before anything can fail, so this runs at most once per load. A second run would
    // replace the kept text with a file the game itself had already rewritten.
    keep_damaged = false;
    struct stat st;
    if (lstat(file_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const std::string old = file_path + ".old";
    // link() refuses a name that exists, so a copy kept from an earlier run gives way to the new
    // one.
    unlink(old.c_str());
    if (link(file_path.c_str(), old.c_str()) == 0)
        printf("Settings file %s had problems: kept as %s\n", file_path.c_str(), old.c_str());
}

// Carriage returns count as blanks, so a file with Windows line ends gives the same values. Text
// of blanks alone becomes empty.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text) {
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Digits only, so a sign or a decimal point is refused, and at most six of them, which keeps atoi
// within int. out is written only on success; callers count on the old value to say what is used
// instead.
bool whole_number(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = atoi(text.c_str());
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

// Takes the words in any case. On any other word out keeps its value, which the caller then names
// in its problem line.
bool yes_no(const std::string& text, bool& out) {
    const std::string word = lower(text);
    for (const char* yes : {"yes", "true", "on", "1"})
        if (word == yes)
            return out = true, true;
    for (const char* no : {"no", "false", "off", "0"})
        if (word == no)
            return out = false, true;
    return false;
}

// "auto" and "0" both give 0, the scale that means the largest fit, and skip the range test that a
// number must pass.
bool scale_value(const std::string& text, float& out) {
    if (lower(text) == "auto" || text == "0")
        return out = 0, true;
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    const float value = strtof(text.c_str(), &end);
    // The character test still lets "1.2.3" or a lone "." through; strtof stops before the end of
    // these, so *end is not zero and they are refused.
    if (*end || !(value >= SCALE_MIN && value <= SCALE_MAX))
        return false;
    out = value;
    return true;
}

std::string scale_text(float scale) {
    if (scale <= 0)
        return "auto";
    // %g gives up to six significant digits without trailing zeros: 1.5 is "1.5", and a third is
    // "0.333333", exactly the eight characters scale_value will still take.
    char text[16];
    snprintf(text, sizeof text, "%g", double(scale));
    return text;
}

// With a null name only the section is asked for. Case is ignored in both names, so "[Volume]" is
// not reported as unknown.
bool is_known(const char* section, const char* name) {
    for (const Known& k : known) {
        if (strcasecmp(k.section, section) != 0)
            continue;
        if (!name)
            return true;
        for (const char* n : k.names)
            if (strcasecmp(n, name) == 0)
                return true;
    }
    return false;
}

// One problem line: "[volume] music = loud: not a whole number from 0 to 100; 75 is used".
std::string wrong(const char* section, const char* name, const std::string& value,
                  const std::string& expected, const std::string& used) {
    return std::string("[") + section + "] " + name + " = " + value + ": " + expected + "; " +
           used + " is used";
}

// Looks a setting up in the configuration Allegro holds; false when the file leaves it out.
bool lookup(const char* section, const char* name, std::string& value) {
    // The null default tells a setting that is left out, which is no problem, from one that is
    // there but empty, which the callers go on to check.
    const char* raw = get_config_string(section, name, nullptr);
    if (!raw)
        return false;
    value = trim(raw);
    return true;
}

// Every entry the file has that the game does not know.
void report_unknown(std::vector<std::string>& problems) {
    // Allegro allocates these lists and wants the pointer null before the first call. The inner
    // list is therefore fresh for each section and freed before the next, while the outer one must
    // live until the loop ends.
    const char** sections = nullptr;
    const int count = list_config_sections(&sections);
    for (int i = 0; i < count; i++) {
        // Takes the section's name with or without its brackets, since is_known and
        // list_config_entries below are given the bare name.
        std::string name = sections[i];
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
        if (!is_known(name.c_str(), nullptr)) {
            problems.push_back("[" + name + "]: no such section; ignored");
            continue;
        }
        const char** entries = nullptr;
        const int n = list_config_entries(name.c_str(), &entries);
        for (int e = 0; e < n; e++)
            if (!is_known(name.c_str(), entries[e]))
                problems.push_back("[" + name + "] " + entries[e] + ": no such setting; ignored");
        free_config_entries(&entries);
    }
    free_config_entries(&sections);
    const char** loose = nullptr;
    // A null section stands for the entries that come before the first section header.
    const int n = list_config_entries(nullptr, &loose);
    for (int e = 0; e < n; e++)
        problems.push_back(std::string(loose[e]) + ": a setting outside any section; ignored");
    free_config_entries(&loose);
}

void read_volume(const char* name, int& volume, std::vector<std::string>& problems) {
    std::string value;
    int percent;
    if (!lookup("volume", name, value))
        return;
    // The file holds per cent and the setting 0-255: "75" becomes 191. When the value is refused,
    // volume still holds the default, and the problem line gives that in per cent.
    if (whole_number(value, 0, 100, percent))
        volume = settings_volume(percent);
    else
        problems.push_back(wrong("volume", name, value, "not a whole number from 0 to 100",
                                 std::to_string(settings_percent(volume))));
}

void read_display(Settings& s, std::vector<std::string>& problems) {
    std::string value;
    // A setting the file leaves out stops at lookup, so yes_no is not asked and no problem is
    // told. The scale and the ghost below are read the same way.
    if (lookup("display", "fullscreen", value) && !yes_no(value, s.fullscreen))
        problems.push_back(wrong("display", "fullscreen", value, "neither yes nor no",
                                 s.fullscreen ? "yes" : "no"));
    if (lookup("display", "shape", value)) {
        const auto found = std::find_if(std::begin(shape_names), std::end(shape_names),
                                        [&](const char* n) { return lower(value) == n; });
        if (found != std::end(shape_names))
            s.shape = int(found - std::begin(shape_names));
        else
            problems.push_back(wrong("display", "shape", value, "not standard, wide or tall",
                                     shape_names[s.shape]));
    }
    if (lookup("display", "scale", value) && !scale_value(value, s.scale))
        problems.push_back(wrong("display", "scale", value, "not auto or a number from 0.25 to 8",
                                 scale_text(s.scale)));
}

void read_play(Settings& s, std::vector<std::string>& problems) {
    std::string value;
    if (lookup("play", "ghost", value) && !yes_no(value, s.ghost))
        problems.push_back(
            wrong("play", "ghost", value, "neither yes nor no", s.ghost ? "yes" : "no"));
}

void read_bindings(Bindings& b, std::vector<std::string>& problems) {
    // These record which bindings came from the file and which are still defaults, for
    // bindings_resolve to use.
    bool chosenKey[BIND_KEY_COUNT] = {};
    bool chosenButton[BIND_PAD_COUNT] = {};
    std::string value;
    for (int i = 0; i < BIND_KEY_COUNT; i++) {
        if (!lookup("keys", bind_key_names[i], value))
            continue;
        // A code of 0 means the name cannot be bound. fixed then chooses the message: a key the
        // game keeps for itself is told apart from a name that is no key.
        const int code = bindings_key_code(value);
        const char* fixed = bindings_fixed_use(value);
        if (code) {
            b.keys[i] = code;
            chosenKey[i] = true;
        } else {
            problems.push_back(wrong("keys", bind_key_names[i], value,
                                     fixed ? std::string("that key ") + fixed : "no such key",
                                     bindings_key_name(b.keys[i])));
        }
    }
    for (int i = 0; i < BIND_PAD_COUNT; i++) {
        if (!lookup("pad", bind_pad_names[i], value))
            continue;
        if (bindings_button_code(value, b.buttons[i]))
            chosenButton[i] = true;
        else
            problems.push_back(wrong("pad", bind_pad_names[i], value,
                                     "not a button from 1 to 32 or LAST",
                                     bindings_button_name(b.buttons[i])));
    }
    // Runs after both loops, once the whole set is known, and also when the file binds nothing.
    bindings_resolve(b, chosenKey, chosenButton, problems);
}

void report(const std::string& path, const std::string& problem) {
    printf("Settings file %s: %s\n", path.c_str(), problem.c_str());
}

} // namespace

// A per cent from the file survives the trip through 0-255 and back: 75 gives 191, and 191 gives
// 74.9, rounded to 75. Several volumes share one per cent, though: 190 gives 75 too, and is read
// back as 191.
int settings_percent(int volume) {
    return int(std::lround(std::clamp(volume, 0, 255) * 100.0 / 255.0));
}

// Rounds halves up: 50 gives 127.5 and so 128, which settings_percent turns back into 50.
int settings_volume(int percent) {
    return int(std::lround(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

Settings settings_parse(const std::string& text, std::vector<std::string>& problems) {
    Settings s;
    // A state of our own: Allegro's configuration (its drivers' settings) is left as it was.
    push_config_state();
    set_config_data(text.data(), int(text.size()));
    read_volume("music", s.musicVolume, problems);
    read_volume("sound", s.soundVolume, problems);
    read_display(s, problems);
    read_play(s, problems);
    read_bindings(s.bindings, problems);
    // Must come before the pop: it lists whatever configuration is current, which after the pop
    // would be Allegro's own and not the player's text.
    report_unknown(problems);
    pop_config_state();
    return s;
}

// Allegro's format, written here: while the sound's override_config_data is in place (from
// start-up on), Allegro's set_config_* write into that override instead of the file.
std::string settings_text(const Settings& s) {
    std::string text = "# Grubbo the Hog's settings, rewritten by the game whenever one changes.\n"
                       "# grubbo(6) lists them and the names of the keys.\n";
    text += "\n[volume]\nmusic = " + std::to_string(settings_percent(s.musicVolume)) + "\n";
    text += "sound = " + std::to_string(settings_percent(s.soundVolume)) + "\n";
    text += std::string("\n[display]\nfullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
    // Clamped so that a shape outside 0-2 cannot index past the table; 5 would be written as
    // "tall".
    text += std::string("shape = ") + shape_names[std::clamp(s.shape, 0, 2)] + "\n";
    text += "scale = " + scale_text(s.scale) + "\n";
    text += "\n[keys]\n";
    // The names come from the same table read_bindings looks up, so a line written here is found
    // again at the next start.
    for (int i = 0; i < BIND_KEY_COUNT; i++)
        text +=
            std::string(bind_key_names[i]) + " = " + bindings_key_name(s.bindings.keys[i]) + "\n";
    text += "\n[pad]\n";
    for (int i = 0; i < BIND_PAD_COUNT; i++)
        text += std::string(bind_pad_names[i]) + " = " +
                bindings_button_name(s.bindings.buttons[i]) + "\n";
    text += std::string("\n[play]\nghost = ") + (s.ghost ? "yes" : "no") + "\n";
    return text;
}

std::string settings_summary(const Settings& s) {
    std::string text = "music " + std::to_string(settings_percent(s.musicVolume)) + "%, sound " +
                       std::to_string(settings_percent(s.soundVolume)) + "%, " +
                       (s.fullscreen ? "full screen, " : "window, ") + shape_names[s.shape] +
                       " shape, scale " + scale_text(s.scale) + "; keys";
    for (int i = 0; i < BIND_KEY_COUNT; i++)
        text += " " + bindings_key_name(s.bindings.keys[i]);
    text += "; pad";
    for (int i = 0; i < BIND_PAD_COUNT; i++)
        text += " " + bindings_button_name(s.bindings.buttons[i]);
    return text;
}

// The path and the defaults are set before the file is read, because a missing or refused file
// returns early: the game then runs on the defaults and a later change is still saved to this
// path.
void settings_load(const std::string& path) {
    file_path = path;
    safefile_remove_leftovers(path.c_str());
    changed = false;
    failure_told.clear();
    keep_damaged = false;
    settings = Settings();
    std::string bytes, reason;
    switch (config_read(path, bytes, reason)) {
    case ConfigRead::Missing:
        return;
    case ConfigRead::Refused:
        report(path, reason + "; the defaults are used");
        // Not one setting was taken from the file, so the next save would replace all of the
        // player's text; this has it kept first.
        keep_damaged = true;
        return;
    case ConfigRead::Read:
        break;
    }
    std::vector<std::string> problems;
    settings = settings_parse(bytes, problems);
    for (const std::string& problem : problems)
        report(path, problem);
    // Even one unknown entry counts, since settings_text writes only the settings it knows and the
    // entry would be gone after the next save.
    keep_damaged = !problems.empty();
    printf("Settings read from %s: %s\n", path.c_str(), settings_summary(settings).c_str());
}

void settings_changed() {
    changed = true;
    // Each change starts the wait anew: with a delay of 0.5 s, changes at 0, 0.3 and 0.6 s make
    // one write at about 1.1 s.
    since_change = 0;
}

void settings_tick(float dt) {
    if (!changed)
        return;
    since_change += dt;
    if (since_change >= SETTINGS_SAVE_DELAY)
        settings_save();
}

bool settings_save() {
    // Having nothing to write counts as success. Before settings_load has given a path, a change
    // stays pending and is not dropped.
    if (!changed || file_path.empty())
        return true;
    changed = false; // a failure is not retried at every frame; the next change tries again
    std::string reason;
    // Must come before the write, which puts the new text under the name the player's file has
    // now.
    if (keep_damaged)
        keep_damaged_file();
    const std::string text = settings_text(settings);
    // When the folder is not ready the write is not tried. sync is left at its default, so the
    // text is on the disk before the rename.
    if (settings_dir_ready(reason) &&
        safefile_write(file_path.c_str(), text.data(), text.size(), &reason)) {
        // Forgetting the last failure here means that the same one, coming back after a good save,
        // is told again.
        failure_told.clear();
        return true;
    }
    if (reason != failure_told)
        printf("Could not save the settings to %s: %s\n", file_path.c_str(), reason.c_str());
    failure_told = reason;
    return false;
}

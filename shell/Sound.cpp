#include "shell/Sound.h"

#include <allegro.h>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Written by the build into the run directory, which is the game's working directory.
constexpr const char* PATCH_INDEX = "patches/default.cfg";

std::string absolute(const char* relative) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return relative;
    return std::string(cwd) + "/" + relative;
}

const char* driver_name(const char* name) {
    return name && *name ? name : "none";
}

} // namespace

bool sound_configure_patches() {
    // Allegro resolves a relative patch path against whatever the current directory is when the
    // first song is loaded, so it gets the full path.
    std::string index = absolute(PATCH_INDEX);
    FILE* f = fopen(index.c_str(), "r");
    if (!f) {
        printf("No MIDI patch set at %s: music is off\n", index.c_str());
        return false;
    }
    fclose(f);
    // An override outranks the user's own allegro.cfg, so the software synthesiser is chosen and
    // finds our patches even when that file names another MIDI driver or patch set.
    std::string settings = "[sound]\nmidi_card = DIGI\npatches = " + index + "\n";
    override_config_data(settings.c_str(), int(settings.size()));
    return true;
}

void sound_report_drivers() {
    printf("Digital sound driver: %s\n",
           driver_name(digi_driver ? digi_driver->ascii_name : nullptr));
    printf("MIDI driver: %s\n", driver_name(midi_driver ? midi_driver->ascii_name : nullptr));
}

// Test entry for playback: Allegro with its timer and sound, as the game starts them, writing
// what it plays to a file through ALSA's file plugin instead of a sound card.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <string>

#include "display_check.h"
#include "scratch_dir.h"
#include "sound_support.h"
#include "platform/Sound.h"

std::string play_capture;
int play_install_result = -1;

static bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!test_display_available())
        return SKIP_EXIT;
    const ScratchDir scratch("audio");
    const std::string& dir = scratch.Path();
    play_capture = dir + "/capture.raw";
    // A player's own Allegro settings that would pick no MIDI driver and a patch set that does not
    // exist: the game must still choose the software synthesiser with our patches.
    std::string hostile = "[sound]\nmidi_card = 0\npatches = /nonexistent/patches.dat\n";
    if (!write_file(dir + "/asound.conf", "pcm.!default { type file; slave.pcm \"null\"; file \"" +
                                              play_capture +
                                              "\"; format \"raw\" }\npcm.null { type null }\n") ||
        !write_file(dir + "/allegro.cfg", hostile) || !write_file(dir + "/.allegrorc", hostile)) {
        fprintf(stderr, "cannot write the test's settings in %s\n", dir.c_str());
        return 1;
    }
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
    setenv("ALLEGRO", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    if (allegro_init() != 0 || install_timer() != 0) {
        fprintf(stderr, "cannot start Allegro (is DISPLAY set?)\n");
        return 1;
    }
    set_color_depth(32);
    play_install_result = sound_install();
    if (play_install_result != 0)
        printf("install_sound: %s\n", allegro_error);
    int status = RUN_ALL_TESTS();
    remove_sound();
    return status;
}

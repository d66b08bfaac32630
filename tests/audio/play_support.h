// Shared by the playback tests: where ALSA writes what Allegro plays, and how start-up went.
#pragma once

#include <string>

extern std::string play_capture; // unsigned 16-bit little-endian stereo, 44100 Hz
extern bool play_patches_named;  // sound_configure_patches() result
extern int play_install_result;  // install_sound() result

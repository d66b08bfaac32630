// Shared by the playback tests: where ALSA writes what Allegro plays, and how start-up went.
#pragma once

#include <string>

extern std::string play_capture; // unsigned 16-bit little-endian stereo, 44100 Hz
extern int play_install_result;  // sound_install() result

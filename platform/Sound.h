// Sound start-up: the sound effects through the digital driver, the songs through Allegro's
// software MIDI synthesiser and the patch set the build made.
#pragma once

#include <string>

// What keeps the patch set at path from playing: missing, not a file, an index without patches
// or naming files that are not there or are not patches, a damaged patch datafile. Empty when
// it can play. path is a pat2dat datafile (".dat") or a patch index (any other name).
std::string sound_check_patches(const std::string& path);

// In place of install_sound, after allegro_init: the music through our patches when they can
// play, and the sound effects whenever the digital driver works, with or without music. Prints
// the drivers and, when there is no music, one line "music is off: ...". Returns
// install_sound's result (0 when the digital sound works).
int sound_install();

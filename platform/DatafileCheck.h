// Checks of the media datafile, made where it is loaded (setup_screen). Allegro's
// load_datafile trusts every size in the file, so a damaged file could crash it, abort it or
// make it allocate gigabytes; and a file that loads may still not hold what the game reads.
#pragma once

#include <allegro.h>
#include <string>

// Before load_datafile: walks every object header of the file through Allegro's packfile
// reading. True when it is an uncompressed datafile of bitmaps and samples whose every size
// lies within what is left of the file and whose pictures and sounds have sizes this game can
// use. Otherwise false, with what is wrong in why (a phrase such as "the file ends inside
// object 12 (PIG01)").
bool datafile_check_file(const char* path, std::string& why);

// After load_datafile: every object the game reads at a fixed index (platform/MediaIndex.h) is
// there, of its kind, under its NAME, and sized as the drawing relies on. False with the reason
// in why otherwise.
bool datafile_check_contents(const DATAFILE* d, std::string& why);

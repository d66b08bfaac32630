// Opening a file the game reads: never blocks, and only a regular file (or a link to one) is
// taken. A FIFO with no writer, a folder, a device or a link to nothing where a level, a font,
// the score or the patch set belongs would otherwise hang the game in open() or feed it bytes
// that never end; each caller refuses such a file as it refuses a damaged one.
#pragma once

#include <allegro.h>
#include <cstdio>
#include <string>

// Opens path for reading (close-on-exec). A descriptor on success; -1 otherwise, with what is
// wrong in why ("there is no such file", "it is a folder, not a file", ...) and errno set. why
// is changed only on failure, in these three.
int readfile_open(const char* path, std::string& why);
// The same as a stdio stream ("rb"); null with why on failure.
FILE* readfile_fopen(const char* path, std::string& why);
// The same as an Allegro packfile for reading; null with why on failure.
PACKFILE* readfile_pack_open(const char* path, std::string& why);
// For a file a library opens by its name (fonts, songs, the datafile): true when path is a
// regular file that can be opened for reading, else false with why.
bool readfile_check(const char* path, std::string& why);

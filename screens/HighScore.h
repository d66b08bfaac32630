// The high-score file "grubbo.hi": four bytes, the score as a little-endian 32-bit integer.
#pragma once

#include <string>

constexpr const char* HIGHSCORE_FILE = "grubbo.hi"; // in the player's folder

// Reads and writes the high score; writing replaces the file whole (platform/SafeFile.h).
// A missing or unreadable file reads 0; a short one gives its bytes as the low-order ones.
// A failed write leaves the old file whole and puts the reason into reason.
int highscore_read(const char* path);
bool highscore_write(const char* path, int score, std::string* reason = nullptr);
// Removes the temporary files ("grubbo.hi.tmp-XXXXXX") that a run killed mid-write left beside
// path.
void highscore_remove_leftovers(const char* path);

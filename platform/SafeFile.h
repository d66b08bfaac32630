// Small files the game keeps for the player (the high score and the like), replaced whole so
// that a crash, a full disk or a second copy of the game never leaves half a file.
#pragma once

#include <cstddef>
#include <string>

// Replaces path with the bytes: written to a temporary file beside it ("<name>.tmp-XXXXXX")
// and renamed over it, or in place when the folder takes no new file but the file may be
// written (its mode is kept). A failed write leaves the old file whole, puts the reason into
// reason and returns false.
bool safefile_write(const char* path, const void* bytes, size_t size, std::string* reason);
// Removes the temporary files that a run killed mid-write left beside path.
void safefile_remove_leftovers(const char* path);

// Small files the game keeps for the player (the high score and the like), replaced whole so
// that a crash, a full disk or a second copy of the game never leaves half a file.
#pragma once

#include <cstddef>
#include <string>

// Replaces path with the bytes: written to a temporary file beside it ("<name>.tmp-XXXXXX",
// made by mkstemp) and renamed over it, or in place when the folder takes no new file but the
// file there is the player's own regular file, not a link (its mode is kept). The first write
// that fails ends the attempt. A failed write leaves the old file whole and no temporary file,
// puts the reason into reason and returns false. sync: on the disk before the rename (the
// score; a screenshot held on F12, written every frame, need not wait for the disk).
bool safefile_write(const char* path, const void* bytes, size_t size, std::string* reason,
                    bool sync = true);
// Removes the temporary files that a run killed mid-write left beside path (the player's
// own files only), and those whose name (without the folder) also_removed takes for one,
// given path's name.
void safefile_remove_leftovers(const char* path,
                               bool (*also_removed)(const std::string& name,
                                                    const std::string& base) = nullptr);

// The F12 screenshot: what the screen shows, as a BMP file that replaces the old one whole.
#pragma once

#include <string>
#include <vector>

constexpr const char* SCREENSHOT_FILE = "grubbo.bmp"; // in the player's folder

// A 24-bit BMP file of w x h pixels from rows of R, G, B, A bytes, the bottom row first (as
// glReadPixels gives a window's, and as BMP stores them) or, with top_down, the top row first.
std::vector<unsigned char> screenshot_bmp(int w, int h, const unsigned char* rgba,
                                          bool top_down = false);
// Writes the colour buffer as it is after the flip to filename through platform/SafeFile.h:
// made in memory, then written to a temporary file of an unguessable name and renamed over the
// old picture. The first write that fails ends the attempt; false with the reason then, and
// the old picture and nothing else is left.
bool screenshot_save(const char* filename, std::string& reason);
// At start-up: removes the temporary files that a run killed while saving left beside
// filename, in today's form and in the "<stem>.part<process id><extension>" of earlier
// versions (the player's own files only).
void screenshot_remove_leftovers(const char* filename);

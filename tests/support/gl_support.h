// Drawing-test helpers: the game's 2-D OpenGL state, and reading pixels back top-down.
#pragma once

#include <allegro.h>
#include <alleggl.h>
#include <cstdint>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Clears to black and restores the state setup_screen leaves behind (2-D projection, blending).
void gl_test_reset();
// The pixel at screen (x, y), y counted from the top, as last drawn (reads the back buffer).
Rgb gl_test_pixel(int x, int y);
// The w x h pixels whose top left is screen (x, y), top row first, in one read.
std::vector<Rgb> gl_test_region(int x, int y, int w, int h);
// The same pixels as 0xRRGGBB words, bottom row first as OpenGL keeps them: the quickest to
// compare, for a test that compares thousands of frames.
std::vector<uint32_t> gl_test_region_words(int x, int y, int w, int h);
// The whole screen, top row first.
std::vector<Rgb> gl_test_screen();
// The centre of what is lit in one channel (0 red, 1 green, 2 blue), weighted by that channel,
// in screen coordinates (a pixel's centre at +0.5); false when the channel is dark everywhere.
// Draw the mark in a channel nothing else uses: partly covered edge pixels then count in
// proportion, so the centre is exact to a fraction of a pixel.
bool gl_test_channel_centre(int channel, float* x, float* y);

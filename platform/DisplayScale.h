// The window's scale: its size on screen over the logical screen's (win_w x win_h, what the game
// draws in and what SCREEN_W, SCREEN_H and the screenshot see).
#pragma once

// 0 fits the desktop (display_window_scale); any other value is kept. Set before the display
// opens, by --scale and the settings file.
extern float display_scale_choice;

constexpr float DISPLAY_SCALE_MIN = 0.25f;
constexpr float DISPLAY_SCALE_MAX = 8.0f;

// The scale of a w x h window on a work area of area_w x area_h (0 when unknown: scale 1) for a
// choice: a choice above 0 as it is; else the largest whole number that fits, or, when even 1
// does not, the fraction that fits exactly.
float display_window_scale(int w, int h, int area_w, int area_h, float choice);
// The window's size on screen at that scale, px (at least 1).
int display_scaled_size(int size, float scale);
// A scale as the command line and the settings file write it: "auto" (0, fit the desktop) or a
// number from DISPLAY_SCALE_MIN to DISPLAY_SCALE_MAX. False, scale unchanged, for anything else.
bool display_scale_parse(const char* text, float& scale);

// Display modes: the desktop, the screen shapes, opening a window or the full screen, and the
// one fatal way out.
#pragma once

#include <allegro.h>

#include "platform/DisplayScale.h"

extern int desktop_w, desktop_h; // desktop size, 0 when unknown
extern int desktop_res_status;   // 0 when desktop_w and desktop_h are valid
extern float desktop_ratio;      // desktop_w / desktop_h, or 4/3 when unknown
extern int win_w, win_h;         // requested window size
extern int fs_w, fs_h;           // requested full-screen size
extern bool display_fullscreen;  // what setup_screen last opened: true for the full screen

struct ScreenShape {
    int win_w, win_h, fs_w, fs_h;
};

// Window and full-screen sizes of a screen shape (0 standard, 1 wide, 2 tall) for a desktop.
// An unknown desktop (width or height 0) gets a full screen of the window's size.
ScreenShape screen_shape(int mode, int desktop_w, int desktop_h, float desktop_ratio);
// Puts the sizes of the shape into win_w, win_h, fs_w and fs_h.
void apply_screen_shape(int mode);

// Once at start-up, before any graphics mode: colour depth, desktop size, window 800 x 600.
void get_video_info();
// Opens an OpenGL window of win_w x win_h, or the full screen at fs_w x fs_h; true when it is up.
// The window is shown at display_scale(): SCREEN_W and SCREEN_H, all drawing and the screenshot
// keep to win_w x win_h whatever its size on screen.
bool display_open(bool full);
// How many displays have opened so far: a picture kept on screen belongs to the one it counts.
unsigned display_count();
// The size a window of win_w x win_h is shown at on this desktop (its scale), px; known before
// the display opens (the rasteriser's thread count is chosen for it).
void display_window_size(int& w, int& h);
// What the open display is shown at (platform/DisplayScale.h): 1 for the full screen and for a
// window of its own size.
float display_scale();
// Called last by setup_screen, once the new context holds everything: a window shown at another
// scale draws its frames from here on (platform/Display.cpp says how).
void display_start_frames();
// The frame loop's step before the flip: a window shown at another scale gets the frame, drawn
// at win_w x win_h apart, enlarged (at whole scales pixel for pixel) or reduced to its size.
void display_present();
// Instead of display_present and the flip, for a frame that drew only the region x, y (from the
// top left), w x h, the rest of the picture on screen being right already: that region alone
// goes to the window. False, with nothing shown, where the display cannot (a window shown at
// another scale, a driver without GLX_MESA_copy_sub_buffer); display_region_possible tells
// before anything is drawn.
bool display_region_possible();
bool display_present_region(int x, int y, int w, int h);
// True when the frames' rows are kept top-down (a window shown at another scale), so that
// glReadPixels gives the top row first; false for the usual bottom row first.
bool display_rows_top_down();

// The one way out for a failure the game cannot run without: a line on standard output, a
// message box, Allegro shut down, exit status -1.
[[noreturn]] void fatal_error(const char* format, ...);

// Display modes, the screen shapes, and everything that lives in the graphics context.
#pragma once

#include <allegro.h>

extern int dw, dh;             // desktop size, 0 when unknown
extern int desktop_res_status; // 0 when dw and dh are valid
extern float desktop_ratio;    // dw / dh, or 4/3 when unknown
extern int win_w, win_h;       // requested window size
extern int fs_w, fs_h;         // requested full-screen size
extern int fullscreen;         // -1 full screen, 0 window

extern DATAFILE* data; // "media/grubbo.dat"
extern FONT* fMenu;    // menu, HUD and choices, 14 px
extern FONT* fTitle;   // titles, 32 px
extern FONT* fDialog;  // dialogue, 18 px

struct ScreenShape {
    int win_w, win_h, fs_w, fs_h;
};

// Window and full-screen sizes of a screen shape (0 standard, 1 wide, 2 tall) for a desktop.
ScreenShape screen_shape(int mode, int dw, int dh, float desktop_ratio);
// Puts the sizes of the shape into win_w, win_h, fs_w and fs_h.
void apply_screen_shape(int mode);

void get_video_info();
// Opens the display (window first unless want_fullscreen) and reloads datafile, textures and
// fonts. Returns -1 for full screen, 0 for a window; ends the program when nothing opens.
int setup_screen(int want_fullscreen);
void save_screenshot(const char* filename);

// The one way out for a failure the game cannot run without: message box, shutdown, exit.
[[noreturn]] void fatal_error(const char* format, ...);

// Display modes, the screen shapes, and everything that lives in the graphics context.
#pragma once

#include <allegro.h>

extern int dw, dh;             // desktop size, 0 when unknown
extern int desktop_res_status; // 0 when dw and dh are valid
extern float desktop_ratio;    // dw / dh, or 4/3 when unknown
extern int win_w, win_h;       // requested window size
extern int fs_w, fs_h;         // requested full-screen size
extern int fullscreen;         // -1 full screen, 0 window: what setup_screen last opened

extern DATAFILE* data; // "media/grubbo.dat"
extern FONT* fMenu;    // menu, HUD and choices, 14 px
extern FONT* fTitle;   // titles, 32 px
extern FONT* fDialog;  // dialogue, 18 px

struct ScreenShape {
    int win_w, win_h, fs_w, fs_h;
};

// Window and full-screen sizes of a screen shape (0 standard, 1 wide, 2 tall) for a desktop.
// An unknown desktop (dw or dh 0) gets a full screen of the window's size.
ScreenShape screen_shape(int mode, int dw, int dh, float desktop_ratio);
// Puts the sizes of the shape into win_w, win_h, fs_w and fs_h.
void apply_screen_shape(int mode);

// Once at start-up, before any graphics mode: colour depth, desktop size, window 800 x 600.
void get_video_info();
// Opens the display (window first unless want_fullscreen) and reloads datafile and fonts; the
// textures follow at the first picture drawn (render/GlCompat.h). Returns -1 for full screen, 0 for
// a window, and stores that in fullscreen; ends the program when nothing opens, when a font cannot
// be loaded, or when the datafile is damaged, cannot be loaded or does not hold what the game reads
// (shell/DatafileCheck.h).
int setup_screen(int want_fullscreen);
// Releases the three fonts; called before the context they live in goes away.
void release_fonts();
// Writes the colour buffer as it is after the flip (rows turned top-down) to an image file
// (its type from the extension), replacing an old one whole; a failure writes nothing, reports
// nothing and returns false.
bool save_screenshot(const char* filename);

// Frees the pixels of the datafile's bitmaps, keeping each bitmap with its size: what the
// game reads of them once their textures exist. Drawing into or from them is no longer possible.
void datafile_release_pixels(DATAFILE* d);
// False for a bitmap whose pixels were released, or none.
bool bitmap_has_pixels(const void* bitmap);
// The media datafile loaded and checked again, for the pixels of released bitmaps; the caller
// unloads it. Ends the program as setup_screen does when the file no longer loads.
DATAFILE* datafile_reload_pixels();

// The object at index of data when it is of the given type (DAT_BITMAP, DAT_SAMPLE); null
// when no datafile is loaded, the index lies outside it or the object is of another kind.
void* datafile_object(int index, int type);
// The same for the two kinds the game reads (indices in shell/MediaIndex.h).
BITMAP* datafile_bitmap(int index);
SAMPLE* datafile_sample(int index);

// The one way out for a failure the game cannot run without: a line on standard output, a
// message box, Allegro shut down, exit status -1.
[[noreturn]] void fatal_error(const char* format, ...);

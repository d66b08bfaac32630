// Opening the display with everything that lives in its graphics context: the 2-D OpenGL
// state, the datafile's textures and the three fonts.
#pragma once

#include <allegro.h>

extern FONT* fMenu;   // menu, HUD and choices, 14 px
extern FONT* fTitle;  // titles, 32 px
extern FONT* fDialog; // dialogue, 18 px

// Opens the display (window first unless want_fullscreen) and reloads datafile and fonts; the
// textures follow at the first picture drawn (render/GlCompat.h). Returns true for the full
// screen, false for a window, and stores that in display_fullscreen; ends the program when
// nothing opens, when a font cannot be loaded, or when the datafile is damaged, cannot be loaded
// or does not hold what the game reads.
bool setup_screen(bool want_fullscreen);
// Releases the three fonts; called before the context they live in goes away.
void release_fonts();

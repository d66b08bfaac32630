// The window icon, made at build time by tools/icons from the game's icon picture
// (assets/media/grubbo.svg).
#pragma once

// An XPM of the icon, as Allegro's window code takes it.
extern const char* const* const window_icon_xpm;
// _NET_WM_ICON's value: for each size, width, height and then the pixels as 0xAARRGGBB, row by
// row (X's 32-bit CARDINALs travel as longs).
extern const unsigned long* const window_icon_argb;
extern const unsigned long window_icon_argb_words;

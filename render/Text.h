// TrueType fonts through FreeType, converted for AllegroGL, and the game's text calls.
#pragma once

#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H

extern FT_Library ft;
extern int force_mono;

// Once at start: FreeType up, and load_font learns ".ttf".
void text_install();
// The ".ttf" loader for register_font_file_type; param points to the pixel size (int).
// Returns null when FreeType cannot open the file or set the size.
FONT* text_load_ft_font(const char* filename, RGB* pal, void* param);
void text_force_mono(int on);
void text_color_range(int r1, int g1, int b1, int r2, int g2, int b2);

// Loads a font at a pixel size and converts it for AllegroGL; null when it cannot be loaded.
// The rasterised glyphs are kept for the next conversion of the same file at the same size (a
// display change), until text_release_font_sources. Only the ranges holding printable ASCII
// are converted at once; the rest of the font is converted where text beyond them is first
// drawn or measured (text_width), so measure text with text_width, not text_length.
FONT* text_load_font(const char* filename, int size);
// At the end of the program, with Allegro still up: frees the kept glyphs.
void text_release_font_sources();
// Releases a font from text_load_font, while its display's OpenGL context is still current.
void text_destroy_font(FONT* f);

// The width of text in a font from text_load_font (px), as text_print draws it.
int text_width(FONT* f, const char* text);
void text_color(int r, int g, int b); // colour of all text written afterwards
// A soft light halo a couple of pixels round each glyph, under text that must read over any
// ground (the HUD, the level-complete lines): print the strings once while the halo pass is on,
// which draws only their halos, then again with it off. Each texture is then bound once for
// all the strings rather than twice for each, which a software renderer pays for dearly. Only
// printable ASCII text gets a halo; the pass leaves the halo's colour current.
void text_halo_pass(bool on);
// centre nonzero: x is the middle of the text. Returns the characters drawn; a null font draws
// nothing. Text in printable ASCII in a font from text_load_font goes out as one batch, pixel for
// pixel as AllegroGL draws it glyph by glyph (render/GlyphBatch.h).
int text_print(FONT* f, int x, int y, int centre, const char* format, ...);
int text_print_right(FONT* f, int x, int y, const char* format, ...);
// As text_print and text_print_right, but each string is one batch of quads sampled linearly
// (the play screen's HUD, drawn every frame): a few texels differ from AllegroGL's mipmapped
// text. Text beyond printable ASCII is drawn as text_print draws it.
int text_print_batched(FONT* f, int x, int y, int centre, const char* format, ...);
int text_print_right_batched(FONT* f, int x, int y, const char* format, ...);
int text_out(BITMAP* bmp, FONT* f, const char* text, int x, int y, int color, int bg);
int text_out_centre(BITMAP* bmp, FONT* f, const char* text, int x, int y, int color, int bg);

// Text in Allegro's built-in 8-pixel font on the OpenGL screen, in the current OpenGL colour.
void text_builtin_print(int x, int y, const char* text);
void text_builtin_print_right(int x, int y, const char* text);

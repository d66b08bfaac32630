// AllegroGL's text in one batch per string: the same textures, triangles and texture
// coordinates as its display list per glyph, read back once when the font is converted, so a
// string costs one draw instead of one per glyph (each of those costs far more than its few
// pixels on a software renderer) and comes out pixel for pixel as AllegroGL draws it.
#pragma once

#include <allegro.h>
#include <string>
#include <vector>

struct InkedGlyph;

// Called by text_load_font with the converted font's context current: learns how AllegroGL
// draws each printable ASCII character. False (the font is then drawn glyph by glyph) when it
// draws any of them in a way the batch cannot repeat. The key names the font's source (file,
// size, rendering): a font of a key learnt before, in any context, takes what was learnt then
// with the new font's textures, without drawing anything; an empty key is learnt afresh.
// The font's inked glyphs (as GlyphHalo.h has them, for printable ASCII in order; empty if not
// at hand) let it be learnt from the font's textures; otherwise it is learnt by drawing each
// glyph in feedback mode.
bool glyph_batch_learn(FONT* converted, const std::string& key,
                       const std::vector<InkedGlyph>& inked);
// Whether a learnt font was learnt from its textures (false: by feedback, or not learnt).
bool glyph_batch_learnt_from_textures(const FONT* converted);
// Forgets a font, before it is destroyed or when a new font takes its address.
void glyph_batch_forget(const FONT* converted);
// Draws text with the pen at (x, y) as allegro_gl_printf_ex would, blending as the caller set
// it up; false, with nothing of it drawn, when the font is not learnt or the text holds a
// character beyond printable ASCII (held text is then drawn, so the caller's comes after it).
bool glyph_batch_print(FONT* converted, int x, int y, const char* text);
// While on, the strings printed are drawn together, one draw for each run of glyphs in one
// texture, when it is turned off (and the run so far whenever the texture changes). Between
// on and off only text may be printed and its colour changed: nothing else is drawn.
void glyph_batch_hold(bool on);

// Holds the text printed during its life.
struct GlyphBatchHold {
    GlyphBatchHold() { glyph_batch_hold(true); }
    ~GlyphBatchHold() { glyph_batch_hold(false); }
    GlyphBatchHold(const GlyphBatchHold&) = delete;
    GlyphBatchHold& operator=(const GlyphBatchHold&) = delete;
};

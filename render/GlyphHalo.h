// A light halo round text, so that dark text reads over any ground (soil, hay, ice, sky,
// clouds): each printable ASCII glyph's coverage grown by a couple of pixels and softened at
// its rim, packed into one texture per font and drawn as one batch of quads under the text.
#pragma once

#include <allegro.h>
#include <string>
#include <utility>
#include <vector>

// One glyph's inked box within its character cell (px) and its coverage, row by row.
struct InkedGlyph {
    int x = 0, y = 0, w = 0, h = 0; // w 0: nothing inked (a space)
    int advance = 0;                // px
    std::vector<unsigned char> alpha;
};

constexpr int HALO_FIRST = 32, HALO_LAST = 126; // the characters a halo is made for
constexpr int HALO_REACH = 2;                   // px the halo reaches beyond a glyph's ink

// A character of a texture of packed glyphs (the text's strip, a halo): its box relative to the
// pen, and where it lies in the texture.
struct PackedGlyph {
    int x, y, w, h; // px; w 0: nothing to draw
    int advance;    // px
    float s0, t0, s1, t1;
};
// Draws text as one batch of quads from a table of packed glyphs for HALO_FIRST to HALO_LAST in
// `texture`, in the current colour, with texturing and blending on; the caller has checked that
// every character is in the table.
void glyph_quads_draw(unsigned texture, const PackedGlyph* table, int x, int y, const char* text);
// While on, the quads of consecutive strings in the same texture and colour are held and drawn
// together, in order, as one draw: when the texture or colour changes, at glyph_quads_flush and
// when it is turned off (a frame's HUD is then two draws instead of two dozen; every draw costs
// the software rasteriser far more than a string's few pixels). Between on and off only
// packed-glyph text may be drawn, or anything else after glyph_quads_flush.
void glyph_quads_hold(bool on);
void glyph_quads_flush();

// Holds the packed-glyph text printed during its life.
struct GlyphQuadsHold {
    GlyphQuadsHold() { glyph_quads_hold(true); }
    ~GlyphQuadsHold() { glyph_quads_hold(false); }
    GlyphQuadsHold(const GlyphQuadsHold&) = delete;
    GlyphQuadsHold& operator=(const GlyphQuadsHold&) = delete;
};
// Packs glyphs into the texels of a texture `width` wide and at least `rows` high (rounded up
// to a power of two), which it returns: table[i]'s coverage, w by h row by row at coverage[i],
// goes to its place at[i] (texels), and its texture coordinates are set. Glyphs of w 0 are
// left as they are.
int glyph_texels_pack(int width, int rows, PackedGlyph* table,
                      const std::vector<std::pair<int, int>>& at,
                      const std::vector<const unsigned char*>& coverage,
                      std::vector<unsigned char>& texels);
// Uploads such texels to the current context as a linear-filtered alpha texture; returns the
// texture, 0 when it cannot be made.
unsigned glyph_texels_upload(int width, int height, const std::vector<unsigned char>& texels);

// Called by text_load_font with the converted font's context current: makes the halo texture
// from the glyphs of HALO_FIRST to HALO_LAST, in order. False when it cannot be made. The key
// names the font's source (as glyph_batch_learn's does): a key made before takes the halo made
// then, uploaded to the current context, and the glyphs are not read; an empty key is made
// afresh.
bool glyph_halo_learn(const FONT* converted, const std::vector<InkedGlyph>& glyphs,
                      const std::string& key);
// Forgets a font and deletes its texture, before the font is destroyed.
void glyph_halo_forget(const FONT* converted);
// Draws the halo of text with the pen at (x, y), a light cream blended over what is there, and
// leaves that colour current; false, with nothing drawn, when the font has no halo or the text
// a character beyond it.
bool glyph_halo_draw(const FONT* converted, int x, int y, const char* text);

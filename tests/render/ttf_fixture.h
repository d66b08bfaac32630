// Writes tiny TrueType faces for the font tests: every glyph is one filled rectangle, and
// with 16 units per em rendered at 16 px one font unit is one pixel.
#pragma once

#include <string>
#include <vector>

constexpr int fixture_units_per_em = 16;

struct FixtureGlyph {
    unsigned code;
    int advance;        // font units (= pixels at 16 px)
    int x0, y0, x1, y1; // the rectangle, y up from the baseline; x0 == x1 means empty
};

// Writes the face to path; returns false when the file cannot be written.
bool write_fixture_ttf(const std::string& path, const std::vector<FixtureGlyph>& glyphs);

// Glyphs for the codes first..last, each a block of the given box and advance.
std::vector<FixtureGlyph> fixture_block_range(unsigned first, unsigned last, int advance, int x0,
                                              int y0, int x1, int y1);

// A file in the test program's scratch folder, which goes when the program ends.
std::string fixture_path(const char* name);

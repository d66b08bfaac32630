// The ".ttf" loader on faces of our own making, and the game's three shipped fonts.
#include <gtest/gtest.h>

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "render/Text.h"
#include "ttf_fixture.h"

namespace {

// unique_ptr skips the deleter for a null pointer, so a FontPtr may hold the result of a load that
// failed.
struct FontDeleter {
    void operator()(FONT* f) const { destroy_font(f); }
};
using FontPtr = std::unique_ptr<FONT, FontDeleter>;

// Builds small faces on disk, loads them through the loader under test and removes them
// afterwards. Each path a test writes goes into files, which is what TearDown deletes.
class FontLoader : public testing::Test {
  protected:
    // Runs once before the suite's first test, and installs only while ft is unset, so an
    // installation already in place isn't repeated.
    static void SetUpTestSuite() {
        if (!ft)
            text_install();
    }
    // Runs even when an ASSERT ended the test early. The monospace flag belongs to the text code,
    // not to this object, so without the reset it would change the cell widths in later tests.
    void TearDown() override {
        text_force_mono(0);
        for (const std::string& p : files)
            remove(p.c_str());
    }

    // The number in the file name is the count of files so far, so several loads in one test write
    // face0.ttf, face1.ttf and so on. At the default size one font unit is one pixel, which is why
    // the tests can compare glyph coordinates with pixels directly. A failed load gives an empty
    // FontPtr, so callers check it before use.
    FontPtr load(const std::vector<FixtureGlyph>& glyphs, int size = fixture_units_per_em,
                 RGB* pal = nullptr) {
        std::string path = fixture_path(("face" + std::to_string(files.size()) + ".ttf").c_str());
        // Recorded before writing, so that a file left half written is removed too.
        files.push_back(path);
        EXPECT_TRUE(write_fixture_ttf(path, glyphs));
        return FontPtr(text_load_ft_font(path.c_str(), pal, &size));
    }

    std::vector<std::string> files;
};

// Lists the font's ranges in the order of its linked list, each as first code and one past the
// last. The cast of f->data holds only for a colour font.
std::vector<std::pair<int, int>> ranges_of(const FONT* f) {
    std::vector<std::pair<int, int>> out;
    for (auto* cf = static_cast<FONT_COLOR_DATA*>(f->data); cf; cf = cf->next)
        out.push_back({cf->begin, cf->end});
    return out;
}

// Finds the range holding the code and indexes from its start: in a range {65, 67}, code 66 is
// bitmaps[1]. Returns null when no range covers the code. The bitmap stays the font's own, so
// callers must not destroy it.
BITMAP* cell(const FONT* f, int code) {
    for (auto* cf = static_cast<FONT_COLOR_DATA*>(f->data); cf; cf = cf->next)
        if (code >= cf->begin && code < cf->end)
            return cf->bitmaps[code - cf->begin];
    return nullptr;
}

// Rows and columns of the cell that hold any coverage: {x0, y0, x1, y1}, exclusive ends.
struct Box {
    int x0, y0, x1, y1;
    bool operator==(const Box& o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};
Box inked(BITMAP* b) {
    // Starts inside out, so the first covered pixel sets all four sides. A blank cell keeps {w, h,
    // 0, 0}, and x1 == 0 then means no coverage.
    Box box{b->w, b->h, 0, 0};
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if (b->line[y][x]) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    return box;
}

std::vector<FixtureGlyph> join(std::vector<FixtureGlyph> a, const std::vector<FixtureGlyph>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FontLoader, ConsecutiveCodesFormOneRangeEach) {
    struct Case {
        const char* what;
        std::vector<FixtureGlyph> glyphs;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        {"ASCII and Latin-1",
         join(fixture_block_range(32, 126, 8, 1, 0, 7, 10),
              fixture_block_range(160, 255, 8, 1, 0, 7, 10)),
         {{32, 127}, {160, 256}}},
        {"one character", fixture_block_range(65, 65, 8, 1, 0, 7, 10), {{65, 66}}},
        {"gap of one code",
         join(fixture_block_range(65, 66, 8, 1, 0, 7, 10),
              fixture_block_range(68, 68, 8, 1, 0, 7, 10)),
         {{65, 67}, {68, 69}}},
    };
    for (const Case& c : cases) {
        FontPtr f = load(c.glyphs);
        ASSERT_TRUE(f) << c.what;
        // ranges_of and cell rely on this layout when they cast f->data.
        EXPECT_EQ(f->vtable, font_vtable_color) << c.what;
        EXPECT_EQ(ranges_of(f.get()), c.ranges) << c.what;
        for (auto [begin, end] : c.ranges)
            for (int code = begin; code < end; code++)
                ASSERT_NE(cell(f.get(), code), nullptr) << c.what << " code " << code;
    }
}

// Heights come from all glyphs together: in the last case the top is 12 and the bottom -4, giving
// 16 rows with the baseline 12 rows down. The second case shows that the bottom never rises above
// the baseline: a glyph from 2 to 10 still gets 10 rows, not 8.
TEST_F(FontLoader, CellHeightRunsFromHighestTopToLowestBottom) {
    struct Case {
        const char* what;
        std::vector<FixtureGlyph> glyphs;
        int height, baseline; // baseline: rows from the top of the cell
    } cases[] = {
        {"one glyph across the baseline", {{65, 8, 1, -3, 7, 10}}, 13, 10},
        {"all above the baseline", {{65, 8, 1, 2, 7, 10}}, 10, 10},
        {"tall and deep glyphs", {{65, 8, 1, 0, 7, 12}, {66, 8, 1, -4, 7, 5}}, 16, 12},
    };
    for (const Case& c : cases) {
        FontPtr f = load(c.glyphs);
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->height, c.height) << c.what;
        for (const FixtureGlyph& g : c.glyphs) {
            BITMAP* b = cell(f.get(), int(g.code));
            ASSERT_TRUE(b) << c.what;
            EXPECT_EQ(b->h, c.height) << c.what;
            Box box = inked(b);
            // Glyph coordinates grow upwards and bitmap rows downwards, hence the subtraction.
            // With baseline 12, a glyph from -4 to 5 fills rows 7 up to, but not including, 16.
            EXPECT_EQ(box.y0, c.baseline - g.y1) << c.what << " top of " << g.code;
            EXPECT_EQ(box.y1, c.baseline - g.y0) << c.what << " bottom of " << g.code;
        }
    }
}

TEST_F(FontLoader, GlyphsSitAtTheirLeftBearingAndNegativeBearingsAtTheEdge) {
    FontPtr f = load({{65, 8, 2, 0, 6, 10}, {66, 6, -2, 0, 5, 10}});
    ASSERT_TRUE(f);
    BITMAP* a = cell(f.get(), 65);
    BITMAP* b = cell(f.get(), 66);
    ASSERT_TRUE(a && b);
    // The cell is the advance plus the left bearing, and the ink starts at column 2, the bearing
    // itself.
    EXPECT_EQ(a->w, 8 + 2);
    EXPECT_EQ(inked(a), (Box{2, 0, 6, 10}));
    // The 7-pixel image is wider than the advance of 6: the cell grows to hold it.
    EXPECT_EQ(b->w, 7);
    EXPECT_EQ(inked(b), (Box{0, 0, 7, 10}));
}

TEST_F(FontLoader, CellWidthsFollowTheAdvancesUnlessTheFaceOrTheFlagIsMonospaced) {
    struct Case {
        const char* what;
        std::vector<FixtureGlyph> glyphs;
        int force;
        std::vector<int> widths;
    } cases[] = {
        {"proportional",
         {{65, 5, 0, 0, 4, 8}, {66, 9, 0, 0, 8, 8}, {67, 7, 0, 0, 6, 8}},
         0,
         {5, 9, 7}},
        {"proportional, forced",
         {{65, 5, 0, 0, 4, 8}, {66, 9, 0, 0, 8, 8}, {67, 7, 0, 0, 6, 8}},
         1,
         {9, 9, 9}},
        // Same advances, different bearings: every cell is the widest advance + left.
        {"monospaced face",
         {{65, 8, 0, 0, 4, 8}, {66, 8, 3, 0, 7, 8}, {67, 8, 1, 0, 6, 8}},
         0,
         {11, 11, 11}},
    };
    for (const Case& c : cases) {
        // Set for each case before its load, so the forced case doesn't leak into the one after
        // it. Forcing gives every cell the widest width, here 9 from code 66; in the last case
        // that is 8 + 3 = 11.
        text_force_mono(c.force);
        FontPtr f = load(c.glyphs);
        ASSERT_TRUE(f) << c.what;
        for (size_t i = 0; i < c.glyphs.size(); i++) {
            BITMAP* b = cell(f.get(), int(c.glyphs[i].code));
            ASSERT_TRUE(b) << c.what;
            EXPECT_EQ(b->w, c.widths[i]) << c.what << " code " << c.glyphs[i].code;
        }
    }
}

TEST_F(FontLoader, ASpaceKeepsItsAdvanceAndShowsNothing) {
    FontPtr f = load({{32, 5, 0, 0, 0, 0}, {65, 8, 1, 0, 7, 10}});
    ASSERT_TRUE(f);
    BITMAP* space = cell(f.get(), 32);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->w, 5);
    // inked leaves x1 at 0 only if it met no covered pixel.
    EXPECT_EQ(inked(space).x1, 0) << "a space has no coverage";
}

TEST_F(FontLoader, FillsTheGivenPaletteWithAGreyRamp) {
    PALETTE pal;
    // A filler that is no grey, so an entry the loader left alone would fail the comparison.
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{1, 2, 3, 0};
    FontPtr f = load({{65, 8, 1, 0, 7, 10}}, fixture_units_per_em, pal);
    ASSERT_TRUE(f);
    // Allegro palette components run from 0 to 63, so entry i is i * 63 / 255, truncated: 4 gives
    // 252 / 255 = 0, 5 gives 315 / 255 = 1, and 254 gives 62.
    const int expect[][2] = {{0, 0}, {4, 0}, {5, 1}, {128, 31}, {254, 62}, {255, 63}};
    for (auto [i, v] : expect) {
        EXPECT_EQ(pal[i].r, v) << i;
        EXPECT_EQ(pal[i].g, v) << i;
        EXPECT_EQ(pal[i].b, v) << i;
    }
}

// The size cases use a valid face, so only the size can be the reason for the refusal. The last
// one passes a null pointer in place of a size; its 16 is never handed over.
TEST_F(FontLoader, RefusesWhatItCannotLoad) {
    std::string garbage = fixture_path("garbage.ttf");
    files.push_back(garbage);
    FILE* g = fopen(garbage.c_str(), "wb");
    ASSERT_TRUE(g);
    fputs("not a font at all", g);
    fclose(g);
    std::string good = fixture_path("good.ttf");
    files.push_back(good);
    ASSERT_TRUE(write_fixture_ttf(good, {{65, 8, 1, 0, 7, 10}}));

    struct Case {
        const char* what;
        std::string path;
        int size;
        bool pass_size;
    } cases[] = {
        {"missing file", fixture_path("missing.ttf"), 16, true},
        {"not a font", garbage, 16, true},
        {"size 0", good, 0, true},
        {"negative size", good, -4, true},
        {"no size given", good, 16, false},
    };
    for (Case& c : cases)
        EXPECT_EQ(text_load_ft_font(c.path.c_str(), nullptr, c.pass_size ? &c.size : nullptr),
                  nullptr)
            << c.what;
}

// Allegro's load_font chooses a loader by the file's extension and hands its last argument on to
// it, so the size travels the same way as in a direct call.
TEST_F(FontLoader, LoadFontReadsTtfFilesThroughTheLoader) {
    std::string path = fixture_path("through-load-font.ttf");
    files.push_back(path);
    ASSERT_TRUE(write_fixture_ttf(path, fixture_block_range(65, 70, 8, 1, 0, 7, 10)));
    int size = 16;
    FontPtr f(load_font(path.c_str(), nullptr, &size));
    ASSERT_TRUE(f);
    EXPECT_EQ(ranges_of(f.get()), (std::vector<std::pair<int, int>>{{65, 71}}));
}

// The ramp becomes Allegro's palette: an 8-bit picture of indices 0..255 blits as the ramp.
TEST(ColourRange, SelectsARampFromTheFirstColourToTheSecond) {
    text_color_range(0, 255, 200, 255, 0, 100);
    BITMAP* idx = create_bitmap_ex(8, 256, 1);
    BITMAP* rgb = create_bitmap_ex(32, 256, 1);
    for (int i = 0; i < 256; i++)
        idx->line[0][i] = static_cast<unsigned char>(i);
    // Blitting from 8 to 32 bits looks each index up in the current palette, so the range must be
    // selected before this.
    blit(idx, rgb, 0, 0, 0, 0, 256, 1);
    // Components in Allegro's 0..63 scale: (c1 + (c2 - c1) * i / 255) * 63 / 255, truncated.
    struct Case {
        int index, r, g, b;
    } cases[] = {{0, 0, 63, 49}, {128, 31, 31, 37}, {255, 63, 0, 24}};
    // For index 128, blue is 200 - 50 = 150, and 150 * 63 / 255 gives 37. _rgb_scale_6 widens such
    // a value to the 8-bit component that getpixel returns.
    for (const Case& c : cases) {
        int px = getpixel(rgb, c.index, 0);
        EXPECT_EQ(getr32(px), _rgb_scale_6[c.r]) << c.index;
        EXPECT_EQ(getg32(px), _rgb_scale_6[c.g]) << c.index;
        EXPECT_EQ(getb32(px), _rgb_scale_6[c.b]) << c.index;
    }
    destroy_bitmap(idx);
    destroy_bitmap(rgb);
    // Otherwise the ramp would stay the current palette for tests run later.
    unselect_palette();
}

// The fonts the build puts into the run directory: each must load at the size the game uses
// and have a glyph for every printable ASCII and Latin-1 character.
TEST_F(FontLoader, ShippedFontsCoverAsciiAndLatin1) {
    struct Case {
        const char* file;
        int size;
    } cases[] = {{"vinet.ttf", 14}, {"GiddyupStd.ttf", 32}, {"HoboStd.ttf", 18}};
    const std::string dir = std::string(GRUBBO_RUN_DIR) + "/fonts/";
    for (const Case& c : cases) {
        std::string path = dir + c.file;
        // The skip leaves the whole test, so fonts after the first absent one aren't looked at
        // either.
        if (!exists(path.c_str()))
            GTEST_SKIP() << "fonts not built into " << dir;
        int size = c.size;
        FontPtr f(text_load_ft_font(path.c_str(), nullptr, &size));
        ASSERT_TRUE(f) << c.file;
        EXPECT_GT(f->height, c.size / 2) << c.file;
        for (int code = 32; code <= 255; code++) {
            // Codes 127 to 159 are control characters with nothing to print.
            if (code > 126 && code < 160)
                continue;
            EXPECT_NE(cell(f.get(), code), nullptr) << c.file << " lacks code " << code;
        }
        // Drops the four characters of ".ttf": "vinet.ttf" leads to "vinet.LICENSE.txt".
        std::string licence = dir + std::string(c.file, strlen(c.file) - 4) + ".LICENSE.txt";
        EXPECT_TRUE(exists(licence.c_str())) << licence;
    }
}

} // namespace

// Text output through AllegroGL with a face of our own, and the built-in 8-pixel font.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gl_support.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "ttf_fixture.h"

namespace {

// What ink() takes as background: every pixel of another colour counts as lit, so its counts hold
// only on a screen cleared to black with text in another colour.
const Rgb black{0, 0, 0};

// Lit pixels of the whole screen: their count and bounding box, exclusive ends.
struct Ink {
    // The box starts inverted so that the first lit pixel sets all four bounds. With nothing lit
    // it stays that way, and only the count of 0 means something.
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    Rgb colour{0, 0, 0}; // of the last lit pixel
};
// Reads the screen row by row, so the colour kept is that of the rightmost lit pixel in the last
// lit row; other colours on the screen go unnoticed.
Ink ink() {
    std::vector<Rgb> px = gl_test_screen();
    Ink k;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const Rgb& p = px[size_t(y) * SCREEN_W + x];
            if (p == black)
                continue;
            k.count++;
            k.x0 = std::min(k.x0, x);
            k.y0 = std::min(k.y0, y);
            // The added 1 makes the end exclusive: a block 8 wide drawn at 10 lights 10 to 17 and
            // gives x0 10 and x1 18, so the difference is the width.
            k.x1 = std::max(k.x1, x + 1);
            k.y1 = std::max(k.y1, y + 1);
            k.colour = p;
        }
    return k;
}

// Every printable ASCII character is a solid block filling its cell: 8 pixels wide and 10
// tall on the baseline; '.' is 5 wide and the space is empty.
class Text : public testing::Test {
  protected:
    // Builds and loads the face once for all tests of the suite. A failed assertion here leaves
    // the font null, and SetUp then fails each test before it can draw.
    static void SetUpTestSuite() {
        if (!ft)
            text_install();
        path = fixture_path("blocks.ttf");
        std::vector<FixtureGlyph> glyphs = fixture_block_range(33, 126, 8, 0, 0, 8, 10);
        // The space advances 8 pixels but has an empty box, so it moves the text on without
        // lighting anything.
        glyphs.push_back({32, 8, 0, 0, 0, 0});
        // The dot is replaced in place by a narrower block, which lets a string have a width that
        // is not a multiple of 8.
        for (FixtureGlyph& g : glyphs)
            if (g.code == '.')
                g = {'.', 5, 0, 0, 5, 10};
        ASSERT_TRUE(write_fixture_ttf(path, glyphs));
        // Loaded at the face's own units per em, one font unit is one pixel, which is why the
        // tests can count 8 by 10 blocks exactly.
        blocks = text_load_font(path.c_str(), fixture_units_per_em);
        ASSERT_NE(blocks, nullptr);
    }
    static void TearDownTestSuite() {
        remove(path.c_str());
        if (blocks)
            text_destroy_font(blocks);
        blocks = nullptr;
    }
    // The colour is set again before each test, so one that changes it does not affect the next.
    void SetUp() override {
        ASSERT_NE(blocks, nullptr);
        gl_test_reset();
        text_color(255, 255, 255);
    }

    // Static because the suite's set-up is; it also lets the captureless lambdas in the case
    // tables use the font.
    static std::string path;
    static FONT* blocks;
};
std::string Text::path;
FONT* Text::blocks = nullptr;

TEST_F(Text, AlignmentPlacesTheTextAsAsked) {
    // The odd width shows the rounding: half of 101 is cut to 50, so centring at 200 starts at 150
    // and ends at 251. Right-aligned at 640 it starts at 539.
    const char* s = "AAAAAAAAAAAA."; // 12 blocks and a dot: 101 pixels
    ASSERT_EQ(text_length(blocks, s), 101);
    struct Case {
        const char* what;
        std::function<void()> draw;
        int left, right;
    } cases[] = {
        {"left", [&] { text_print(blocks, 200, 50, 0, "%s", s); }, 200, 301},
        {"centred: 101 pixels at 200 start at 150",
         [&] { text_print(blocks, 200, 50, TRUE, "%s", s); }, 150, 251},
        {"right", [&] { text_print_right(blocks, 640, 50, "%s", s); }, 539, 640},
        {"right, 100 pixels", [] { text_print_right(blocks, 640, 50, "AAAAA....AAAAA"); }, 540,
         640},
        {"literal", [&] { text_out(screen, blocks, s, 200, 50, 0, 0); }, 200, 301},
        {"literal, centred", [&] { text_out_centre(screen, blocks, s, 200, 50, 0, 0); }, 150, 251},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since ink() would otherwise merge this text with the one before.
        gl_test_reset();
        c.draw();
        Ink k = ink();
        EXPECT_EQ(k.x0, c.left) << c.what;
        EXPECT_EQ(k.x1, c.right) << c.what;
        EXPECT_EQ(k.y0, 50) << c.what << ": the text hangs from y";
        EXPECT_EQ(k.y1, 60) << c.what;
    }
}

// Each case counts the blocks that should appear: "%d%%" with 100 becomes "100%", so 4, while
// "5%d" passed as an argument keeps its percent sign and gives 3. The centred case adds 16 to x,
// half of its 32 pixels, so that it too starts at 10.
TEST_F(Text, PercentSignsAreDrawnNotInterpreted) {
    struct Case {
        const char* what;
        std::function<int()> draw;
        int blocks_drawn;
    } cases[] = {
        {"escaped in a format", [] { return text_print(blocks, 10, 10, 0, "%d%%", 100); }, 4},
        {"inside an argument", [] { return text_print(blocks, 10, 10, 0, "%s", "5%d"); }, 3},
        {"literal text", [] { return text_out(screen, blocks, "%d%s", 10, 10, 0, 0); }, 4},
        {"literal, centred",
         [] { return text_out_centre(screen, blocks, "100%", 10 + 16, 10, 0, 0); }, 4},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        int drawn = c.draw();
        Ink k = ink();
        EXPECT_EQ(k.x0, 10) << c.what;
        EXPECT_EQ(k.x1, 10 + 8 * c.blocks_drawn) << c.what;
        // Together with the box, the exact area shows that the blocks neither overlap nor leave
        // gaps: 4 blocks light 320 pixels.
        EXPECT_EQ(k.count, 8 * 10 * c.blocks_drawn) << c.what;
        EXPECT_EQ(drawn, c.blocks_drawn) << c.what;
    }
}

TEST_F(Text, TextTakesTheLastColourWithEachValueCutToEightBits) {
    // Values wrap instead of being clamped: 300 becomes 44, not 255, and -256 becomes 0.
    text_color(300, 128, -256);
    text_print(blocks, 10, 10, 0, "A");
    Ink k = ink();
    EXPECT_EQ(k.count, 80);
    EXPECT_EQ(k.colour, (Rgb{300 & 255, 128, 0}));
}

TEST_F(Text, TextAfterASpriteOrAPrimitiveStillDraws) {
    gl_rectfill(screen, 0, 0, 4, 4, makecol(255, 0, 0));
    text_color(0, 0, 255);
    text_print(blocks, 100, 100, 0, "A");
    // The pixel lies inside the block, which covers 100 to 107 across and 100 to 109 down.
    EXPECT_EQ(gl_test_pixel(104, 105), (Rgb{0, 0, 255}));
}

// Both a font of another kind and a null one must give a return value of 0 and an untouched
// screen, also for right-aligned and centred text, whose position depends on a width.
TEST_F(Text, FontsNotMadeByAllegroGlDrawNothing) {
    struct Case {
        const char* what;
        std::function<int()> draw;
    } cases[] = {
        {"built-in font", [] { return text_print(font, 10, 10, 0, "Hello %d", 5); }},
        {"built-in font, right", [] { return text_print_right(font, 300, 10, "Hello"); }},
        {"built-in font, literal", [] { return text_out(screen, font, "Hi", 10, 10, 0, 0); }},
        {"null font", [] { return text_print(nullptr, 10, 10, TRUE, "Hello"); }},
        {"null font, right", [] { return text_print_right(nullptr, 300, 10, "Hello"); }},
        {"null font, literal", [] { return text_out(screen, nullptr, "Hi", 10, 10, 0, 0); }},
        {"null font, centred", [] { return text_out_centre(screen, nullptr, "Hi", 10, 10, 0, 0); }},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        EXPECT_EQ(c.draw(), 0) << c.what;
        EXPECT_EQ(ink().count, 0) << c.what;
    }
}

TEST_F(Text, LongTextIsCutToTheBuffer) {
    std::string longer(3000, 'A');
    text_print(blocks, 0, 10, 0, "%s", longer.c_str());
    // Only the first 100 blocks fit on the screen; drawing the rest must not overrun anything.
    EXPECT_EQ(ink().x1, 800);
}

TEST_F(Text, MissingFontFileLoadsAsNull) {
    // The loader prints its line even when the file is missing, so the capture has to start before
    // the call.
    testing::internal::CaptureStdout();
    FONT* f = text_load_font(fixture_path("no-such-font.ttf").c_str(), 14);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(out.find("no-such-font.ttf: 0x0 --> 0x0"), std::string::npos) << out;
}

// The glyphs do not fill their 8-pixel cells, so the box is checked as a limit and not exactly:
// "XX" is 16 wide and must stay within 10 to 26, or 284 to 300 when it ends at 300.
TEST_F(Text, BuiltInFontDrawsInTheCurrentColour) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int left, right;
    } cases[] = {
        {"left", [] { text_builtin_print(10, 20, "XX"); }, 10, 26},
        {"right", [] { text_builtin_print_right(300, 20, "XX"); }, 284, 300},
        {"after a sprite left texturing on",
         [] {
             glEnable(GL_TEXTURE_2D);
             text_builtin_print(10, 20, "XX");
         },
         10, 26},
        {"after TrueType text off screen",
         [] {
             // Printed below the screen, this lights nothing but still goes through the TrueType
             // path first. The yellow is set again so that the check does not rest on the colour
             // that print left current.
             text_print(blocks, 0, 700, 0, "A");
             glColor3ub(255, 255, 0);
             text_builtin_print(10, 20, "XX");
         },
         10, 26},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        glColor3ub(255, 255, 0);
        c.draw();
        Ink k = ink();
        EXPECT_GT(k.count, 10) << c.what;
        EXPECT_GE(k.x0, c.left) << c.what;
        EXPECT_LE(k.x1, c.right) << c.what;
        EXPECT_GE(k.y0, 20) << c.what;
        EXPECT_LE(k.y1, 28) << c.what;
        EXPECT_EQ(k.colour, (Rgb{255, 255, 0})) << c.what;
    }
}

} // namespace

namespace {

// The built-in font's text the plain way: Allegro sets the string in a memory bitmap, and each
// run of set pixels of a row is one solid quad in the current colour.
void builtin_runs(int x, int y, const char* text) {
    const int w = text_length(font, text), h = text_height(font);
    // At 8 bits a pixel is one byte, so a non-zero byte in a line is a set pixel. The text is set
    // in colour 1, and background -1 leaves the cleared zeros alone.
    BITMAP* img = create_bitmap_ex(8, w, h);
    clear_to_color(img, 0);
    textout_ex(img, font, text, 0, 0, 1, -1);
    // Saves the blend and texture switches, which the matching pop puts back, so the reference
    // leaves them as it found them.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w;) {
            if (!img->line[row][col]) {
                col++;
                continue;
            }
            // The inner loop moves the column past the run, which is why the outer one has no step
            // of its own. A row 0 1 1 0 gives one quad from x + 1 to x + 3, one pixel tall.
            const int start = col;
            while (col < w && img->line[row][col])
                col++;
            glVertex2i(x + start, y + row);
            glVertex2i(x + col, y + row);
            glVertex2i(x + col, y + row + 1);
            glVertex2i(x + start, y + row + 1);
        }
    glEnd();
    glPopAttrib();
    destroy_bitmap(img);
}

} // namespace

TEST_F(Text, BuiltInFontTextIsEveryPixelAllegroSets) {
    // Has to outlive the case table, which keeps pointers into it. The string is far wider than
    // the screen, so the case starting 100 bytes in brings characters into view that the first one
    // cuts off.
    std::string all;
    for (int c = 32; c < 256; c++)
        all += char(c);
    struct Case {
        const char* text;
        int x, y;
        Rgb colour;
    } cases[] = {
        {"fps: 60", 733, 10, {0, 0, 0}},
        {"fps: 1000", 0, 0, {255, 255, 0}},
        {all.c_str(), -3, 300, {255, 255, 255}},
        {all.c_str() + 100, 1, 310, {255, 255, 255}},
        {"Music and sounds: ours. Fonts: Dosis, Leckerli One, Comic Neue.", 0, 592, {255, 255, 0}},
        {"|||| ==== #### llll", 100, 200, {200, 10, 10}},
        {"cut at the edge", 760, 597, {10, 200, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drawn twice: the second time from the rectangles kept from the first.
        std::vector<Rgb> want, got[2];
        // Pass 0 draws the reference; passes 1 and 2 draw the same string through
        // text_builtin_print and land in got[0] and got[1].
        for (int pass = 0; pass < 3; pass++) {
            gl_test_reset();
            // The ground is not black here, so the case drawn in black shows as well; whole
            // screens are compared instead of using ink().
            glClearColor(0.03125f, 0.75f, 0.9140625f, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3ub(c.colour.r, c.colour.g, c.colour.b);
            if (pass == 0)
                builtin_runs(c.x, c.y, c.text);
            else
                text_builtin_print(c.x, c.y, c.text);
            (pass == 0 ? want : got[pass - 1]) = gl_test_screen();
        }
        EXPECT_TRUE(want == got[0]);
        EXPECT_TRUE(want == got[1]) << "drawn again";
        // The last pass was text_builtin_print's, so this checks the state that call leaves
        // behind, not the reference's.
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending comes back";
    }
}

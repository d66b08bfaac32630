// The shipped fonts as the game converts them, against AllegroGL's own ways: fonts converted
// without the driver's mipmap generation draw exactly as with it, the HUD's batched text draws
// exactly as AllegroGL's text does with linear sampling, and the game's other text, one batch
// per string, exactly as AllegroGL draws it glyph by glyph.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <string>
#include <vector>

#include "font_reference.h"
#include "gl_support.h"
#include "render/GlyphBatch.h"
#include "render/GlyphHalo.h"
#include "render/Text.h"

namespace {

struct FontFile {
    const char* name;
    int size;
};
const FontFile shipped_fonts[] = {{"vinet.ttf", 14}, {"GiddyupStd.ttf", 32}, {"HoboStd.ttf", 18}};

std::string font_path(const FontFile& f) {
    return std::string(GRUBBO_RUN_DIR) + "/fonts/" + f.name;
}

// The HUD's strings and every printable character, at a few positions.
const char* const lines[] = {"0:07.25",  "12:59.99", "Score: 1234567890", "Apples:",   "Bananas:",
                             "Carrots:", "Eggs:",    "0123456789",        "%d %s 100%"};

std::string printable_ascii() {
    std::string s;
    for (char c = 32; c < 127; c++)
        s += c;
    return s;
}

using Print = void (*)(FONT*, int, int, const char*);

std::vector<Rgb> shot(FONT* f, Print print) {
    gl_test_reset();
    glClearColor(0.03125f, 0.75f, 0.9140625f, 0); // the sky
    glClear(GL_COLOR_BUFFER_BIT);
    text_color(0, 0, 0);
    int y = 3;
    for (const char* line : lines) {
        print(f, 24, y, line);
        print(f, SCREEN_W - 24 - text_length(f, line), y + 1, line);
        y += text_height(f) + 2;
    }
    const std::string all = printable_ascii();
    print(f, 5, y, all.substr(0, 48).c_str());
    print(f, 6, y + text_height(f) + 1, all.substr(48).c_str());
    return gl_test_screen();
}

void allegro_gl_text(FONT* f, int x, int y, const char* s) {
    text_print(f, x, y, 0, "%s", s);
}
void batched_text(FONT* f, int x, int y, const char* s) {
    text_print_batched(f, x, y, 0, "%s", s);
}

size_t differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += !(a[i] == b[i]);
    return n;
}

class ShippedFonts : public testing::Test {
  protected:
    void SetUp() override {
        if (!exists(font_path(shipped_fonts[0]).c_str()))
            GTEST_SKIP() << "no fonts in this build (content not built)";
        if (!ft)
            text_install();
    }
};

} // namespace

TEST_F(ShippedFonts, ConvertedWithoutDriverMipmapsTheyDrawTheSame) {
    if (!allegro_gl_extensions_GL.SGIS_generate_mipmap)
        GTEST_SKIP() << "this driver makes no mipmaps of its own: nothing to compare";
    for (const FontFile& file : shipped_fonts) {
        SCOPED_TRACE(file.name);
        FONT* old = font_converted_the_old_way(font_path(file).c_str(), file.size);
        FONT* now = text_load_font(font_path(file).c_str(), file.size);
        ASSERT_NE(old, nullptr);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(allegro_gl_extensions_GL.SGIS_generate_mipmap) << "left hidden";
        EXPECT_EQ(differing(shot(old, allegro_gl_text), shot(now, allegro_gl_text)), 0u);
        allegro_gl_destroy_font(old);
        text_destroy_font(now);
    }
}

TEST_F(ShippedFonts, BatchedTextIsAllegroGlTextSampledLinearly) {
    for (const FontFile& file : shipped_fonts) {
        SCOPED_TRACE(file.name);
        FONT* f = text_load_font(font_path(file).c_str(), file.size);
        ASSERT_NE(f, nullptr);
        const std::vector<Rgb> mipmapped = shot(f, allegro_gl_text);
        const std::vector<Rgb> batched = shot(f, batched_text);
        sample_alpha_textures_linearly();
        const std::vector<Rgb> linear = shot(f, allegro_gl_text);
        EXPECT_EQ(differing(linear, batched), 0u);
        // Linear against mipmapped sampling: a few edge pixels of the whole text.
        const size_t changed = differing(mipmapped, batched);
        std::printf("%s at %d: %zu pixels differ from the mipmapped text\n", file.name, file.size,
                    changed);
        EXPECT_LT(changed, 2000u);
        text_destroy_font(f);
    }
}

namespace {

float moveX = 0, moveY = 0; // where the next prints below put the origin

// AllegroGL's own text call, a display list per glyph, as the game called it before.
void glyph_by_glyph(FONT* f, int x, int y, const char* s) {
    glPushMatrix();
    glTranslatef(moveX, moveY, 0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    allegro_gl_printf_ex(f, float(x), float(y), 0, "%s", s);
    glPopMatrix();
}

void game_text_moved(FONT* f, int x, int y, const char* s) {
    glPushMatrix();
    glTranslatef(moveX, moveY, 0);
    text_print(f, x, y, 0, "%s", s);
    glPopMatrix();
}

} // namespace

// Learning by feedback costs the driver megabytes in each context where it is first used: the
// shipped fonts are learnt from their textures instead (and the tests above and below hold the
// text to AllegroGL's own, pixel for pixel).
TEST_F(ShippedFonts, AreLearntFromTheirTextures) {
    for (const FontFile& file : shipped_fonts) {
        SCOPED_TRACE(file.name);
        FONT* f = text_load_font(font_path(file).c_str(), file.size);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(glyph_batch_learnt_from_textures(f));
        text_destroy_font(f);
    }
}

TEST_F(ShippedFonts, TextIsDrawnAsAllegroGlDrawsItGlyphByGlyph) {
    // The origin moved too: by whole pixels, and by fractions that round differently.
    struct Case {
        const char* what;
        float dx, dy;
    } cases[] = {{"at the origin", 0, 0}, {"moved 3, 7", 3, 7}, {"moved 0.4, 0.7", 0.4f, 0.7f}};
    // Converted a second time, the font takes what was learnt of the first conversion: with
    // other textures made in between, its own have other names.
    GLuint others[5];
    for (const char* conversion : {"first conversion", "converted again"}) {
        for (const FontFile& file : shipped_fonts) {
            FONT* f = text_load_font(font_path(file).c_str(), file.size);
            ASSERT_NE(f, nullptr);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(file.name) + ", " + c.what + ", " + conversion);
                moveX = c.dx;
                moveY = c.dy;
                EXPECT_EQ(differing(shot(f, glyph_by_glyph), shot(f, game_text_moved)), 0u);
            }
            text_destroy_font(f);
        }
        glGenTextures(5, others);
    }
    glDeleteTextures(5, others);
    moveX = moveY = 0;
}

TEST_F(ShippedFonts, HeldTextIsDrawnAsPrintedOneStringAtATime) {
    // The fonts and colours change from line to line; the colour last set stays set after. The
    // reference is AllegroGL's text in fonts converted whole, as the game converted them before.
    FONT* fonts[3] = {};
    FONT* whole[3] = {};
    for (int i = 0; i < 3; i++) {
        fonts[i] = text_load_font(font_path(shipped_fonts[i]).c_str(), shipped_fonts[i].size);
        whole[i] =
            font_converted_the_old_way(font_path(shipped_fonts[i]).c_str(), shipped_fonts[i].size);
        ASSERT_NE(fonts[i], nullptr);
        ASSERT_NE(whole[i], nullptr);
    }
    auto draw = [&](FONT* const* with, Print print) {
        gl_test_reset();
        glClearColor(0.03125f, 0.75f, 0.9140625f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        int y = 3;
        for (int i = 0; i < 12; i++) {
            text_color(i % 3 ? 0 : 255, i % 2 ? 0 : 128, 40 * i);
            FONT* f = with[i % 4 == 3 ? 1 : i % 2 * 2];
            print(f, 10 + 3 * i, y, lines[i % 9]);
            y += text_height(f) / 2; // lines overlap: their order shows
        }
        text_color(10, 20, 30);
        print(with[0], 400, 3, "and after");
        text_color(200, 0, 0);
        print(with[0], 402, 5, "\xc3\xa9t\xc3\xa9"); // beyond ASCII: over what came before
        text_color(10, 20, 30);
        print(with[0], 404, 7, "and after that");
    };
    draw(whole, glyph_by_glyph);
    const std::vector<Rgb> want = gl_test_screen();
    {
        const GlyphBatchHold hold;
        draw(fonts, allegro_gl_text);
    }
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(differing(want, gl_test_screen()), 0u);
    EXPECT_FLOAT_EQ(colour[0] * 255, 10);
    EXPECT_FLOAT_EQ(colour[1] * 255, 20);
    for (int i = 0; i < 3; i++) {
        text_destroy_font(fonts[i]);
        allegro_gl_destroy_font(whole[i]);
    }
}

TEST_F(ShippedFonts, HeldHalosAndBatchedTextAreDrawnAsPrintedOneStringAtATime) {
    // As the HUD prints: the halos of every string, then the strings, here with fonts and
    // colours changing from line to line, lines overlapping (their order shows) and a string
    // beyond ASCII, which goes out on its own, in its place. The colour last set stays set.
    FONT* fonts[3] = {};
    for (int i = 0; i < 3; i++) {
        fonts[i] = text_load_font(font_path(shipped_fonts[i]).c_str(), shipped_fonts[i].size);
        ASSERT_NE(fonts[i], nullptr);
    }
    auto draw = [&]() {
        gl_test_reset();
        glClearColor(0.03125f, 0.75f, 0.9140625f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const bool halos : {true, false}) {
            text_halo_pass(halos);
            int y = 3;
            for (int i = 0; i < 12; i++) {
                text_color(i % 3 ? 0 : 255, i % 2 ? 0 : 128, 40 * i);
                FONT* f = fonts[i % 4 == 3 ? 1 : i % 2 * 2];
                text_print_batched(f, 10 + 3 * i, y, 0, "%s", lines[i % 9]);
                text_print_right_batched(f, SCREEN_W - 10, y, "%s", lines[(i + 4) % 9]);
                if (i == 6)
                    text_print_batched(f, 12 + 3 * i, y + 2, 0, "\xc3\xa9t\xc3\xa9 %d", i);
                y += text_height(f) / 2;
            }
            text_color(10, 20, 30);
        }
        return gl_test_screen();
    };
    const std::vector<Rgb> want = draw();
    std::vector<Rgb> held;
    {
        const GlyphQuadsHold hold;
        held = draw();
        EXPECT_GT(differing(want, held), 0u) << "the last strings are still held";
    }
    EXPECT_EQ(differing(want, gl_test_screen()), 0u);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0] * 255, 10);
    EXPECT_FLOAT_EQ(colour[2] * 255, 30);
    for (FONT* f : fonts)
        text_destroy_font(f);
}

TEST_F(ShippedFonts, AHaloLightensTheGroundRightRoundTheTextAndNothingElse) {
    // Black text on the darkest soil brown: without a halo it hardly shows. With one, the ground
    // next to every glyph turns light, the glyphs stay black, and nothing beyond the halo's reach
    // changes, in every font and either text call.
    const Rgb soil{122, 64, 18};
    struct Call {
        const char* name;
        Print print;
    } calls[] = {{"AllegroGL's text", allegro_gl_text}, {"batched", batched_text}};
    auto draw = [&](FONT* f, Print print, bool halo) {
        gl_test_reset();
        glClearColor(soil.r / 255.0f, soil.g / 255.0f, soil.b / 255.0f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const bool halos : {true, false}) {
            if (halos && !halo)
                continue;
            text_halo_pass(halos);
            text_color(0, 0, 0);
            print(f, 40, 40, "Score: 123450 Apples: 7");
            print(f, 60, 52, "Eggs: 99"); // over the line above: its glyphs stay over both halos
        }
        return gl_test_region(0, 0, 500, 100);
    };
    // Ink: a pixel the glyph covers more than 60 % of (the projection's offset spreads every
    // glyph over its neighbours, so few are covered whole); over the halo it stays dark. Light:
    // far above the soil.
    auto ink_at = [](const Rgb& p) { return p.r + p.g + p.b < 81; };
    auto dark = [](const Rgb& p) { return p.r + p.g + p.b < 300; };
    auto light = [](const Rgb& p) { return p.r + p.g + p.b > 500; };
    for (const FontFile& file : shipped_fonts) {
        FONT* f = text_load_font(font_path(file).c_str(), file.size);
        ASSERT_NE(f, nullptr);
        for (const Call& call : calls) {
            SCOPED_TRACE(std::string(file.name) + ", " + call.name);
            const std::vector<Rgb> plain = draw(f, call.print, false);
            const std::vector<Rgb> haloed = draw(f, call.print, true);
            const int w = 500, h = 100;
            auto at = [&](const std::vector<Rgb>& px, int x, int y) {
                return px[size_t(y) * size_t(w) + size_t(x)];
            };
            auto beside_ink = [&](int x, int y) {
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& o : d) {
                    const int u = x + o[0], v = y + o[1];
                    if (u >= 0 && v >= 0 && u < w && v < h && ink_at(at(plain, u, v)))
                        return true;
                }
                return false;
            };
            auto near_ink = [&](int x, int y, int reach) {
                for (int dy = -reach; dy <= reach; dy++)
                    for (int dx = -reach; dx <= reach; dx++) {
                        const int u = x + dx, v = y + dy;
                        if (u >= 0 && v >= 0 && u < w && v < h && !(at(plain, u, v) == soil))
                            return true;
                    }
                return false;
            };
            size_t ink = 0, ringLight = 0, ring = 0, far = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const Rgb p = at(plain, x, y), q = at(haloed, x, y);
                    if (ink_at(p)) {
                        ink++;
                        EXPECT_TRUE(dark(q)) << "glyph pixel " << x << "," << y << " stays black";
                    } else if (p == soil && beside_ink(x, y)) {
                        ring++;
                        ringLight += light(q);
                    } else if (!near_ink(x, y, HALO_REACH + 1) && !(p == q)) {
                        far++;
                    }
                }
            EXPECT_GT(ink, 40u);
            EXPECT_GT(ring, 40u);
            EXPECT_GT(ringLight, ring * 9 / 10) << "the ground right beside the glyphs is light";
            EXPECT_EQ(far, 0u) << "pixels changed beyond the halo's reach";
        }
        text_destroy_font(f);
    }
    // With the pass over, the text draws as it did before.
    FONT* f = text_load_font(font_path(shipped_fonts[0]).c_str(), shipped_fonts[0].size);
    const std::vector<Rgb> before = draw(f, batched_text, false);
    draw(f, batched_text, true);
    EXPECT_EQ(differing(before, draw(f, batched_text, false)), 0u);
    text_destroy_font(f);
}

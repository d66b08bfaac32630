#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "font_reference.h"
#include "gl_support.h"
#include "render/GlCompat.h"
#include "render/GlyphBatch.h"
#include "render/Text.h"
#include "platform/Display.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"

#ifndef GRUBBO_RUN_DIR
#error "GRUBBO_RUN_DIR names the built run directory"
#endif

namespace {

// setup_screen reads the real media and fonts from the run directory, as the game does.
class SetupScreen : public testing::Test {
  protected:
    std::string old_dir;
    static void SetUpTestSuite() { text_install(); }
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_dir = cwd;
        ASSERT_EQ(chdir(GRUBBO_RUN_DIR), 0);
        win_w = 800;
        win_h = 600;
        fs_w = 1280;
        fs_h = 1024;
    }
    void TearDown() override { EXPECT_EQ(chdir(old_dir.c_str()), 0); }
};

TEST_F(SetupScreen, OpensAWindowEachTimeAndKeepsTheDatafileWhileItIsUnchanged) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup_screen(0), 0);
    const std::string first = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first.find("Unloading datafile"), std::string::npos) << first;
    ASSERT_NE(data, nullptr);
    ASSERT_NE(fMenu, nullptr);
    ASSERT_NE(fTitle, nullptr);
    ASSERT_NE(fDialog, nullptr);
    EXPECT_EQ(SCREEN_W, 800);
    EXPECT_EQ(SCREEN_H, 600);

    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl_test_pixel(5, 300), (Rgb{8, 191, 233})) << "cleared to the sky blue";

    const DATAFILE* const loaded = data;
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup_screen(0), 0);
    const std::string second = testing::internal::GetCapturedStdout();
    // The file has not changed since it was loaded and checked: the same datafile goes on.
    EXPECT_EQ(second.find("Unloading datafile"), std::string::npos) << second;
    EXPECT_EQ(data, loaded);
    EXPECT_NE(fMenu, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

using Screens = std::vector<std::vector<Rgb>>;

// Every picture of the datafile side by side in rows, a screen at a time, then a screen of text
// in each font: what was drawn, screen by screen.
Screens draw_every_picture_and_font() {
    Screens shots;
    gl_test_reset();
    int x = 0, y = 0, row = 0;
    bool drawn = false;
    for (int i = 0; data[i].type != DAT_END; i++) {
        const BITMAP* b = datafile_bitmap(i);
        if (!b)
            continue;
        if (x + b->w > SCREEN_W) {
            x = 0;
            y += row + 1;
            row = 0;
        }
        if (y + b->h > SCREEN_H && drawn) {
            shots.push_back(gl_test_screen());
            gl_test_reset();
            x = y = row = 0;
        }
        gl_draw_sprite_ex(i, x, y);
        drawn = true;
        x += b->w + 1;
        row = std::max(row, b->h);
    }
    shots.push_back(gl_test_screen());
    gl_test_reset();
    text_color(255, 255, 255);
    const char* text = "Grubbo the Hog: 1234567890 ,.;:!?'\"()";
    text_print(fTitle, 10, 10, 0, "%s", text);
    text_print(fMenu, 10, 80, 0, "%s", text);
    text_print(fDialog, 10, 120, 0, "%s", text);
    // The HUD's way: halos first, then the text from the fonts' own strips, on a dark ground.
    glDisable(GL_TEXTURE_2D);
    glColor3ub(60, 40, 20);
    glRecti(0, 200, SCREEN_W, 400);
    for (const bool halos : {true, false}) {
        text_halo_pass(halos);
        text_color(0, 0, 0);
        text_print_batched(fTitle, 10, 210, 0, "%s", text);
        text_print_batched(fMenu, 10, 280, 0, "%s", text);
        text_print_right_batched(fDialog, SCREEN_W - 10, 320, "%s", text);
    }
    text_halo_pass(false);
    shots.push_back(gl_test_screen());
    return shots;
}

size_t lit_pixels(const std::vector<Rgb>& shot) {
    return size_t(
        std::count_if(shot.begin(), shot.end(), [](const Rgb& p) { return p.r || p.g || p.b; }));
}

// The datafile keeps no pixels once the display is open: each opening's textures come from the
// file again, at the first picture drawn, and must show every picture as textures made straight
// from a whole copy of the file do, before and after a display change.
TEST_F(SetupScreen, EveryPictureAndFontDrawsTheSameAfterADisplayChange) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(setup_screen(0), 0);
    const Screens first = draw_every_picture_and_font();

    DATAFILE* const kept = data;
    DATAFILE* whole = load_datafile("media/grubbo.dat");
    ASSERT_NE(whole, nullptr);
    data = whole;
    gl_install_textures();
    const Screens reference = draw_every_picture_and_font();
    data = kept;
    gl_install_textures_on_first_draw();
    unload_datafile(whole);

    ASSERT_EQ(setup_screen(0), 0);
    const Screens again = draw_every_picture_and_font();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_EQ(first.size(), reference.size());
    ASSERT_EQ(again.size(), reference.size());
    for (size_t n = 0; n < reference.size(); n++) {
        const bool fonts = n + 1 == reference.size();
        SCOPED_TRACE(fonts ? "the fonts" : "pictures, screen " + std::to_string(n + 1));
        EXPECT_GT(lit_pixels(reference[n]), reference[n].size() / (fonts ? 100 : 20))
            << "nothing much drawn";
        EXPECT_TRUE(first[n] == reference[n]) << "the first opening differs";
        EXPECT_TRUE(again[n] == reference[n]) << "after the display change";
    }
}

// A display change converts the kept glyphs again and takes what was learnt of them in the
// first context: the text must still come out as AllegroGL draws it, glyph by glyph, in the
// new one.
TEST_F(SetupScreen, TextAfterADisplayChangeIsDrawnAsAllegroGlDrawsIt) {
    std::string every;
    for (char c = ' '; c <= '~'; c++)
        every += c;
    const char* lines[] = {every.c_str(), every.c_str() + 32, every.c_str() + 64};
    auto shots = [&](bool game) {
        gl_test_reset();
        glColor3ub(255, 255, 255);
        FONT* const fonts[] = {fTitle, fMenu, fDialog};
        for (int f = 0; f < 3; f++)
            for (int l = 0; l < 3; l++) {
                const int x = 3, y = 5 + 64 * f + 20 * l;
                if (game) {
                    text_print(fonts[f], x, y, 0, "%.32s", lines[l]);
                } else {
                    glEnable(GL_TEXTURE_2D);
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    allegro_gl_printf_ex(fonts[f], float(x), float(y), 0, "%.32s", lines[l]);
                }
            }
        return gl_test_screen();
    };
    testing::internal::CaptureStdout();
    for (const char* opening : {"the first opening", "after a display change"}) {
        SCOPED_TRACE(opening);
        ASSERT_EQ(setup_screen(0), 0);
        const std::vector<Rgb> reference = shots(false), game = shots(true);
        EXPECT_GT(lit_pixels(reference), reference.size() / 100) << "nothing much drawn";
        EXPECT_TRUE(game == reference);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Text beyond printable ASCII (Latin-1, punctuation, a character no font has, broken UTF-8)
// in the game's fonts, in each opening of the display, placed by each text call and measured as
// they place it: as AllegroGL draws and measures it in fonts converted whole, the way the game
// converted them before.
TEST_F(SetupScreen, TextBeyondAsciiIsDrawnAndMeasuredAsInTheWholeFont) {
    const char* const texts[] = {
        "Gr\xc3\xbc\x62\x62o's caf\xc3\xa9 \xe2\x80\x93 5 \xe2\x82\xac", // Grübbo's café – 5 €
        "\xc3\x86r\xc3\xb8 \xc3\xbf \xc3\xb1 \xc2\xbf?",                 // Ærø ÿ ñ ¿?
        "snow \xe2\x98\x83 man",                                         // in no font
        "cut short \xe2\x82",                                            // broken UTF-8
        "\xff\xfe lead bytes of nothing \xc3",
        "plain ASCII after them",
    };
    struct FontFile {
        FONT** slot;
        const char* path;
        int size;
    } files[] = {{&fTitle, "fonts/GiddyupStd.ttf", 32},
                 {&fMenu, "fonts/vinet.ttf", 14},
                 {&fDialog, "fonts/HoboStd.ttf", 18}};
    enum Call { left, centre, right, batched, held };
    auto shots = [&](FONT* const* with, bool game) {
        gl_test_reset();
        glColor3ub(255, 255, 255);
        int y = 2;
        for (int f = 0; f < 3; f++)
            for (const char* t : texts) {
                const Call call = Call((y / 7) % 5);
                const int x = call == right ? SCREEN_W - 3 : call == centre ? SCREEN_W / 2 : 3;
                if (game) {
                    if (call == centre)
                        text_print(with[f], x, y, 1, "%s", t);
                    else if (call == right)
                        text_print_right(with[f], x, y, "%s", t);
                    else if (call == batched)
                        text_print_batched(with[f], x, y, 0, "%s", t);
                    else if (call == held) {
                        const GlyphBatchHold hold;
                        text_print(with[f], x, y, 0, "%s", "held ");
                        text_print(with[f], x + 60, y, 0, "%s", t);
                    } else
                        text_print(with[f], x, y, 0, "%s", t);
                } else {
                    const int w = text_length(with[f], t);
                    glEnable(GL_TEXTURE_2D);
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    if (call == held)
                        allegro_gl_printf_ex(with[f], float(x), float(y), 0, "%s", "held ");
                    const int at = call == centre  ? x - w / 2
                                   : call == right ? x - w
                                   : call == held  ? x + 60
                                                   : x;
                    allegro_gl_printf_ex(with[f], float(at), float(y), 0, "%s", t);
                }
                y += text_height(with[f]) + 1;
            }
        return gl_test_screen();
    };
    testing::internal::CaptureStdout();
    for (const char* opening : {"the first opening", "after a display change"}) {
        ASSERT_EQ(setup_screen(0), 0);
        FONT* game[3];
        FONT* whole[3];
        for (int f = 0; f < 3; f++) {
            SCOPED_TRACE(std::string(opening) + ", " + files[f].path);
            game[f] = *files[f].slot;
            whole[f] = font_converted_the_old_way(files[f].path, files[f].size);
            ASSERT_NE(whole[f], nullptr);
            EXPECT_EQ(text_height(game[f]), text_height(whole[f]));
            for (const char* t : texts)
                EXPECT_EQ(text_width(game[f], t), text_length(whole[f], t)) << t;
        }
        SCOPED_TRACE(opening);
        const std::vector<Rgb> reference = shots(whole, false), drawn = shots(game, true);
        EXPECT_GT(lit_pixels(reference), reference.size() / 100) << "nothing much drawn";
        EXPECT_TRUE(drawn == reference);
        for (FONT* f : whole)
            allegro_gl_destroy_font(f);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SetupScreen, RefusedFullScreenFallsBackToTheWindow) {
    fs_w = 100000; // no display mode this size
    fs_h = 100000;
    display_fullscreen = true; // the display was full screen before
    EXPECT_EQ(setup_screen(true), false);
    EXPECT_EQ(display_fullscreen, false) << "display_fullscreen says what opened";
    EXPECT_EQ(SCREEN_W, win_w);
    EXPECT_EQ(SCREEN_H, win_h);
}

TEST_F(SetupScreen, WindowTakesTheRequestedShape) {
    win_w = 960;
    win_h = 600;
    EXPECT_EQ(setup_screen(0), 0);
    EXPECT_EQ(SCREEN_W, 960);
    EXPECT_EQ(SCREEN_H, 600);
}

} // namespace

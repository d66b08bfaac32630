#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <xalleg.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "gl_support.h"
#include "platform/Datafile.h"
#include "platform/Display.h"
#include "platform/Screenshot.h"
#include "render/DisplaySetup.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "screens/Menu.h"

#ifndef GRUBBO_RUN_DIR
#error "GRUBBO_RUN_DIR names the built run directory"
#endif

namespace {

using Pixels = std::vector<uint32_t>; // 0xRRGGBB, top row first

// What the window's own framebuffer holds after display_present, top row first. The frame
// buffer the game draws in stays the one read and drawn.
Pixels window_pixels(int w, int h) {
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    Pixels bottom_up(size_t(w) * size_t(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottom_up.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
    Pixels top_down;
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++)
            top_down.push_back(bottom_up[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF);
    return top_down;
}

// The frame as the game's F12 screenshot holds it, after the flip as the game takes it.
Pixels screenshot() {
    allegro_gl_flip();
    char name[] = "/tmp/grubbo-scaled-XXXXXX.bmp";
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return {};
    close(fd);
    std::string why;
    const bool saved = screenshot_save(name, why);
    BITMAP* shot = saved ? load_bitmap(name, nullptr) : nullptr;
    remove(name);
    if (!shot)
        return {};
    Pixels out;
    for (int y = 0; y < shot->h; y++)
        for (int x = 0; x < shot->w; x++) {
            const int c = getpixel(shot, x, y);
            out.push_back(uint32_t(getr32(c) << 16 | getg32(c) << 8 | getb32(c)));
        }
    EXPECT_EQ(shot->w, SCREEN_W);
    EXPECT_EQ(shot->h, SCREEN_H);
    destroy_bitmap(shot);
    return out;
}

// The game's 2-D state, as setup_screen leaves it for the frames.
void reset_2d() {
    gl_test_reset();
    display_start_frames();
}

// Coloured boxes of odd sizes at odd places, and a pixel in each corner.
void draw_pattern() {
    reset_2d();
    glDisable(GL_BLEND);
    for (int i = 0; i < 9; i++) {
        glColor3ub(GLubyte(40 + 25 * i), GLubyte(255 - 20 * i), GLubyte(i % 2 ? 200 : 30));
        glRecti(3 + 43 * i, 1 + 31 * i, 3 + 43 * i + 13 + 5 * i, 1 + 31 * i + 7 + 3 * i);
    }
    const int corners[4][2] = {
        {0, 0}, {SCREEN_W - 1, 0}, {0, SCREEN_H - 1}, {SCREEN_W - 1, SCREEN_H - 1}};
    for (const auto& c : corners) {
        glColor3ub(255, 0, GLubyte(c[0] ? 255 : 0));
        glRecti(c[0], c[1], c[0] + 1, c[1] + 1);
    }
    glEnable(GL_BLEND);
}

void window_size(int& w, int& h) {
    XWindowAttributes a{};
    XLOCK();
    XSync(_xwin.display, False);
    XGetWindowAttributes(_xwin.display, _xwin.window, &a);
    XUNLOCK();
    w = a.width;
    h = a.height;
}

class ScaledWindow : public testing::Test {
  protected:
    std::string oldDir;
    static void SetUpTestSuite() { text_install(); }
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        ASSERT_EQ(chdir(GRUBBO_RUN_DIR), 0);
        win_w = 800;
        win_h = 600;
    }
    void TearDown() override {
        // Back to the window every other drawing test expects.
        display_scale_choice = 0;
        win_w = 800;
        win_h = 600;
        EXPECT_TRUE(display_open(false));
        gl_test_reset();
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
    }
};

// At a whole scale every pixel of the logical screen becomes a square of the window, exactly;
// the game, SCREEN_W and SCREEN_H and the screenshot keep the logical size. (A small logical
// screen, so that the window lies wholly on the test's display: what lies beyond holds nothing.)
TEST_F(ScaledWindow, WholeScaleShowsEveryPixelAsASquare) {
    win_w = 400;
    win_h = 300;
    for (int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int sw = win_w * scale, sh = win_h * scale;
        display_scale_choice = float(scale);
        ASSERT_TRUE(display_open(false));
        ASSERT_GE(DisplayWidth(_xwin.display, _xwin.screen), sw) << "a display too small";
        ASSERT_GE(DisplayHeight(_xwin.display, _xwin.screen), sh) << "a display too small";
        EXPECT_EQ(SCREEN_W, win_w);
        EXPECT_EQ(SCREEN_H, win_h);
        EXPECT_EQ(display_scale(), float(scale));
        int w = 0, h = 0;
        window_size(w, h);
        EXPECT_EQ(w, sw);
        EXPECT_EQ(h, sh);

        draw_pattern();
        display_present();
        const Pixels shown = window_pixels(sw, sh);
        const Pixels logical = screenshot();
        ASSERT_EQ(logical.size(), size_t(win_w) * size_t(win_h));
        EXPECT_EQ(logical[0], 0xFF0000u) << "the top left pixel";
        EXPECT_EQ(logical.back(), 0xFF00FFu) << "the bottom right pixel";
        size_t wrong = 0;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
                wrong +=
                    shown[size_t(y) * sw + x] != logical[size_t(y / scale) * win_w + x / scale];
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The largest difference of one colour channel between two frames, and how many pixels differ.
struct Difference {
    int most = 0;
    size_t pixels = 0;
};
Difference compare(const Pixels& a, const Pixels& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (a[i] == b[i])
            continue;
        d.pixels++;
        for (int shift = 0; shift < 24; shift += 8)
            d.most =
                std::max(d.most, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
    }
    return d;
}

// Drawn apart and enlarged, the menu and the text come out as the very pixels a window of the
// screen's own size shows; the pictures, filtered from their textures, within one step of a
// colour in a few texels.
TEST_F(ScaledWindow, DrawsThePixelsAWindowOfItsOwnSizeDraws) {
    Pixels text[2], pictures[2], large[2];
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i ? "scale 2" : "scale 1");
        display_scale_choice = float(i + 1);
        testing::internal::CaptureStdout();
        setup_screen(false);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(display_scale(), float(i + 1));
        glClear(GL_COLOR_BUFFER_BIT);
        menu.Draw(screen);
        text_color(200, 30, 90);
        text_print(fDialog, 10, 500, 0, "Grubbo the Hog: 1234567890 ,.;:!?'\"()");
        text_print_right(fTitle, 790, 540, "Level Complete!");
        text[i] = screenshot();

        glClear(GL_COLOR_BUFFER_BIT);
        int x = 5;
        for (int index = 0; data[index].type != DAT_END && x < 780; index++) {
            const BITMAP* b = datafile_bitmap(index);
            if (!b || b->w > 120 || b->h > 120)
                continue;
            gl_draw_sprite_ex(index, x, 130);
            gl_pivot_sprite_ex(index, x + b->w / 2, 370, b->w / 2, b->h, 0.3f * float(index));
            x += b->w + 3;
        }
        pictures[i] = screenshot();

        // The large ones too (hills, clouds, the farmhouse), whose transparent margins are left
        // out through a scissor: its box must fall where the picture is, rows top-down or not.
        glClear(GL_COLOR_BUFFER_BIT);
        for (int index = 0, n = 0; data[index].type != DAT_END; index++) {
            const BITMAP* b = datafile_bitmap(index);
            if (!b || (b->w <= 120 && b->h <= 120))
                continue;
            const int px = (n * 131) % (SCREEN_W - 100) - 40, py = (n * 71) % (SCREEN_H - 100) - 30;
            if (n % 2)
                gl_draw_sprite_h_flip_ex(index, px, py);
            else
                gl_draw_sprite_ex(index, px, py);
            n++;
        }
        large[i] = screenshot();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    const uint32_t sky = 0x08BFE9;
    ASSERT_EQ(text[0].size(), 800u * 600u);
    ASSERT_EQ(pictures[0].size(), 800u * 600u);
    EXPECT_GT(
        size_t(std::count_if(text[0].begin(), text[0].end(), [&](uint32_t p) { return p != sky; })),
        5000u)
        << "little text was drawn";
    EXPECT_GT(size_t(std::count_if(pictures[0].begin(), pictures[0].end(),
                                   [&](uint32_t p) { return p != sky; })),
              20000u)
        << "few pictures were drawn";
    EXPECT_GT(size_t(std::count_if(large[0].begin(), large[0].end(),
                                   [&](uint32_t p) { return p != sky; })),
              100000u)
        << "few large pictures were drawn";
    const Difference big = compare(large[0], large[1]);
    EXPECT_LE(big.most, 1) << "the large pictures";
    EXPECT_LT(big.pixels, 100u) << "the large pictures";
    EXPECT_EQ(compare(text[0], text[1]).pixels, 0u) << "the text";
    const Difference d = compare(pictures[0], pictures[1]);
    EXPECT_LE(d.most, 1) << "the pictures";
    EXPECT_LT(d.pixels, 100u) << "the pictures";
}

// Below 1 the window shrinks to fit and the picture is filtered down, not cut.
TEST_F(ScaledWindow, FractionalScaleShrinksTheWholePicture) {
    win_w = 800;
    win_h = 1280;
    display_scale_choice = 0.6f;
    ASSERT_TRUE(display_open(false));
    EXPECT_EQ(SCREEN_W, 800);
    EXPECT_EQ(SCREEN_H, 1280);
    int w = 0, h = 0;
    window_size(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 768);
    reset_2d();
    glDisable(GL_BLEND);
    glColor3ub(0, 255, 0);
    glRecti(0, 1280 - 200, 800, 1280); // the bottom of the tall screen
    display_present();
    const Pixels shown = window_pixels(480, 768);
    EXPECT_EQ(shown[size_t(767) * 480 + 240], 0x00FF00u) << "the bottom row is on screen";
    EXPECT_EQ(shown[size_t(300) * 480 + 240], 0x000000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// At scale 1 the game draws straight into the window, as it always has: nothing is copied.
TEST_F(ScaledWindow, ScaleOneDrawsStraightIntoTheWindow) {
    display_scale_choice = 1;
    ASSERT_TRUE(display_open(false));
    EXPECT_EQ(display_scale(), 1.0f);
    GLint drawn = -1, read = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(read, 0);
    int w = 0, h = 0;
    window_size(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

} // namespace

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <xalleg.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "gl_support.h"
#include "platform/Display.h"

namespace {

// What the window's own framebuffer holds after display_present, top row first; the frame
// buffer the game draws in stays the one read and drawn.
std::vector<uint32_t> window_pixels(int w, int h) {
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    std::vector<uint32_t> bottom_up(size_t(w) * size_t(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottom_up.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
    std::vector<uint32_t> top_down;
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++)
            top_down.push_back(bottom_up[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF);
    return top_down;
}

// The logical screen, read from wherever the game draws (with no read buffer named: a frame
// buffer has no back buffer), top row first.
std::vector<uint32_t> drawn_pixels() {
    const int w = SCREEN_W, h = SCREEN_H;
    std::vector<uint32_t> bottom_up(size_t(w) * size_t(h));
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottom_up.data());
    std::vector<uint32_t> top_down;
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++)
            top_down.push_back(bottom_up[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF);
    return top_down;
}

// Coloured boxes of odd sizes at odd places, and a pixel in each corner.
void draw_pattern() {
    gl_test_reset();
    glDisable(GL_BLEND);
    for (int i = 0; i < 9; i++) {
        glColor3ub(GLubyte(40 + 25 * i), GLubyte(255 - 20 * i), GLubyte(i % 2 ? 200 : 30));
        glRecti(3 + 43 * i, 1 + 31 * i, 3 + 43 * i + 13 + 5 * i, 1 + 31 * i + 7 + 3 * i);
    }
    const int corners[4][2] = {{0, 0}, {SCREEN_W - 1, 0}, {0, SCREEN_H - 1},
                               {SCREEN_W - 1, SCREEN_H - 1}};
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
    void SetUp() override {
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
        const std::vector<uint32_t> logical = drawn_pixels();
        display_present();
        const std::vector<uint32_t> shown = window_pixels(sw, sh);
        size_t wrong = 0;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
                wrong += shown[size_t(y) * sw + x] != logical[size_t(y / scale) * win_w + x / scale];
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(logical[0], 0xFF0000u) << "the top left pixel";
        EXPECT_EQ(shown[size_t(sh - 1) * sw + sw - 1], 0xFF00FFu)
            << "the bottom right pixel, in the window's corner";

        // The screenshot holds the logical screen, taken after the flip as the game takes it.
        allegro_gl_flip();
        char name[] = "/tmp/grubbo-scaled-XXXXXX.bmp";
        const int fd = mkstemps(name, 4);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_TRUE(save_screenshot(name));
        BITMAP* shot = load_bitmap(name, nullptr);
        remove(name);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, win_w);
        EXPECT_EQ(shot->h, win_h);
        size_t differ = 0;
        for (int y = 0; y < shot->h; y++)
            for (int x = 0; x < shot->w; x++) {
                const int c = getpixel(shot, x, y);
                const uint32_t rgb = uint32_t(getr32(c) << 16 | getg32(c) << 8 | getb32(c));
                differ += rgb != logical[size_t(y) * win_w + x];
            }
        destroy_bitmap(shot);
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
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
    gl_test_reset();
    glDisable(GL_BLEND);
    glColor3ub(0, 255, 0);
    glRecti(0, 1280 - 200, 800, 1280); // the bottom of the tall screen
    display_present();
    const std::vector<uint32_t> shown = window_pixels(480, 768);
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

/*
 * Checks how a shape number and the desktop's size become a window size and a full-screen size.
 * The table tests the calculation in screen_shape by itself, and the last test checks that
 * apply_screen_shape carries it from the desktop globals to the window and full-screen globals.
 */
#include <gtest/gtest.h>

#include "platform/Display.h"

namespace {

struct ShapeCase {
    const char* desktop;
    int mode;
    int dw, dh;
    ScreenShape expected;
};

// An unknown desktop has height 0, so 4:3 stands in for the division.
float ratio_of(int w, int h) {
    return h > 0 ? float(w) / float(h) : 4.0f / 3.0f;
}

// The window size depends on the shape alone. Full screen starts from the desktop: wide on
// 1920x1080 gives 1080 * 960 / 600 = 1728 columns, while tall keeps the 1920 columns and needs
// 1920 * 1280 / 800 = 3072 rows, more than the desktop has.
const ShapeCase shape_cases[] = {
    {"1920x1080", 0, 1920, 1080, {800, 600, 1920, 1080}},
    {"1920x1080", 1, 1920, 1080, {960, 600, 1728, 1080}},
    {"1920x1080", 2, 1920, 1080, {800, 1280, 1920, 3072}},
    // The single-precision ratio times 768 falls just short of 1280.
    {"1280x768", 0, 1280, 768, {800, 600, 1279, 768}},
    {"1280x768", 1, 1280, 768, {960, 600, 1228, 768}},
    {"1024x768 (4:3 takes the height)", 0, 1024, 768, {800, 600, 1024, 768}},
    {"1280x1024 (narrower than 4:3)", 0, 1280, 1024, {800, 600, 1280, 1024}},
    {"1280x1024", 2, 1280, 1024, {800, 1280, 1280, 2048}},
    {"unknown desktop", 0, 0, 0, {800, 600, 800, 600}},
    {"unknown desktop", 1, 0, 0, {960, 600, 960, 600}},
    {"unknown desktop", 2, 0, 0, {800, 1280, 800, 1280}},
    {"an unknown shape number is standard", 7, 1920, 1080, {800, 600, 1920, 1080}},
};

TEST(ScreenShape, SizesFollowTheDesktop) {
    for (const ShapeCase& c : shape_cases) {
        const ScreenShape s = screen_shape(c.mode, c.dw, c.dh, ratio_of(c.dw, c.dh));
        EXPECT_EQ(s.win_w, c.expected.win_w) << c.desktop << " mode " << c.mode;
        EXPECT_EQ(s.win_h, c.expected.win_h) << c.desktop << " mode " << c.mode;
        EXPECT_EQ(s.fs_w, c.expected.fs_w) << c.desktop << " mode " << c.mode;
        EXPECT_EQ(s.fs_h, c.expected.fs_h) << c.desktop << " mode " << c.mode;
    }
}

// The second call must work from the desktop again and not from the 1728 columns the first one
// left.
TEST(ScreenShape, ApplyingAShapeSetsTheRequestedSizes) {
    desktop_w = 1920;
    desktop_h = 1080;
    desktop_ratio = ratio_of(desktop_w, desktop_h);
    apply_screen_shape(1);
    EXPECT_EQ(win_w, 960);
    EXPECT_EQ(win_h, 600);
    EXPECT_EQ(fs_w, 1728);
    EXPECT_EQ(fs_h, 1080);
    apply_screen_shape(0);
    EXPECT_EQ(win_w, 800);
    EXPECT_EQ(win_h, 600);
    EXPECT_EQ(fs_w, 1920);
    EXPECT_EQ(fs_h, 1080);
}

} // namespace

/*
 * Checks the arithmetic and text handling behind the window's scale, without opening a display. A
 * table and then a sweep of work areas feed display_window_scale, and its result goes through
 * display_scaled_size once for each side, so the scale and the rounding are tested together. The
 * last two tests follow a scale given as text, first through display_scale_parse alone and then
 * through options_parse with a whole command line. In all of them 0 stands for fitting the window
 * to the desktop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DisplayScale.h"
#include "platform/Paths.h"

namespace {

struct FitCase {
    const char* what;
    int w, h;           // the screen shape's window
    int area_w, area_h; // the desktop's work area
    // 0 asks for a fit. Another value is taken as it is, even when the window then outgrows the
    // work area: 3 on 1024x768 still expects 2400x1800.
    float choice;
    int shown_w, shown_h; // the window on screen
};

// The tighter side decides a fit, and a scale of 1 or more drops to a whole number: 3840/800 is
// 4.8 and 2160/600 is 3.6, so 3 gives 2400x1800. Below 1 the fraction stays: 768/1280 is 0.6, so
// the tall shape becomes 480x768. A work area of 0x0 means scale 1.
const FitCase fit_cases[] = {
    {"standard on 1920x1200", 800, 600, 1920, 1200, 0, 1600, 1200},
    {"wide on 1920x1200", 960, 600, 1920, 1200, 0, 1920, 1200},
    {"tall on 1920x1200", 800, 1280, 1920, 1200, 0, 750, 1200},
    {"standard on 1920x1080", 800, 600, 1920, 1080, 0, 800, 600},
    {"tall on 1920x1080", 800, 1280, 1920, 1080, 0, 675, 1080},
    {"tall on 1024x768", 800, 1280, 1024, 768, 0, 480, 768},
    {"standard on 1024x768", 800, 600, 1024, 768, 0, 800, 600},
    {"standard on 3840x2160", 800, 600, 3840, 2160, 0, 2400, 1800},
    {"standard on 3840x2160 less a panel", 800, 600, 3840, 2110, 0, 2400, 1800},
    {"standard exactly on 800x600", 800, 600, 800, 600, 0, 800, 600},
    {"standard a column too wide", 800, 600, 799, 600, 0, 799, 599},
    {"an unknown desktop", 800, 600, 0, 0, 0, 800, 600},
    {"3 chosen on 1024x768", 800, 600, 1024, 768, 3, 2400, 1800},
    {"1.5 chosen", 800, 600, 1920, 1200, 1.5f, 1200, 900},
    {"1 chosen on a large desktop", 800, 600, 3840, 2160, 1, 800, 600},
    {"0.5 chosen for the tall shape", 800, 1280, 3840, 2160, 0.5f, 400, 640},
};

TEST(DisplayScale, WindowFitsTheWorkAreaUnlessAScaleIsChosen) {
    for (const FitCase& c : fit_cases) {
        SCOPED_TRACE(c.what);
        const float scale = display_window_scale(c.w, c.h, c.area_w, c.area_h, c.choice);
        EXPECT_EQ(display_scaled_size(c.w, scale), c.shown_w) << "scale " << scale;
        EXPECT_EQ(display_scaled_size(c.h, scale), c.shown_h) << "scale " << scale;
    }
}

// Fitted, every shape's window lies inside any work area, at a whole scale wherever 1 fits.
TEST(DisplayScale, FittedWindowNeverLeavesTheWorkArea) {
    const int shapes[3][2] = {{800, 600}, {960, 600}, {800, 1280}};
    for (const auto& shape : shapes) {
        for (int area_w = 240; area_w <= 5120; area_w += 37) {
            for (int area_h = 240; area_h <= 3200; area_h += 41) {
                const float scale = display_window_scale(shape[0], shape[1], area_w, area_h, 0);
                const int w = display_scaled_size(shape[0], scale);
                const int h = display_scaled_size(shape[1], scale);
                ASSERT_LE(w, area_w)
                    << shape[0] << "x" << shape[1] << " in " << area_w << "x" << area_h;
                ASSERT_LE(h, area_h)
                    << shape[0] << "x" << shape[1] << " in " << area_w << "x" << area_h;
                // Both sides must fit at scale 1 for the whole-number rule to hold. Otherwise the
                // scale is a fraction, and one pixel of slack allows for sizes cut to whole
                // pixels.
                if (shape[0] <= area_w && shape[1] <= area_h) {
                    ASSERT_EQ(scale, float(int(scale))) << area_w << "x" << area_h;
                    // The next whole number would not fit.
                    ASSERT_TRUE(shape[0] * (int(scale) + 1) > area_w ||
                                shape[1] * (int(scale) + 1) > area_h);
                } else {
                    // Too small for scale 1: the window touches the area's narrower side.
                    ASSERT_TRUE(w >= area_w - 1 || h >= area_h - 1) << area_w << "x" << area_h;
                }
            }
        }
    }
}

// Both ends of the range, 0.25 and 8, are accepted. The whole text must be the number, so a
// trailing letter or space refuses it, and "auto" counts only in lower case.
TEST(DisplayScale, ScalesAreReadAsNumbersInRangeOrAuto) {
    struct Case {
        const char* text;
        bool ok;
        float scale;
    } cases[] = {
        {"auto", true, 0},  {"2", true, 2},    {"1.5", true, 1.5f}, {"0.25", true, 0.25f},
        {"8", true, 8},     {"1e0", true, 1},  {"0.2", false, 0},   {"9", false, 0},
        {"0", false, 0},    {"-2", false, 0},  {"", false, 0},      {"2x", false, 0},
        {"nan", false, 0},  {"inf", false, 0}, {"Auto", false, 0},  {"two", false, 0},
        {"1e40", false, 0}, {"2 ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No accepted text yields -7, so a refusal that still wrote to the scale would show.
        float scale = -7;
        EXPECT_EQ(display_scale_parse(c.text, scale), c.ok);
        EXPECT_EQ(scale, c.ok ? c.scale : -7) << "a refused text leaves the scale alone";
    }
    float scale = -7;
    EXPECT_FALSE(display_scale_parse(nullptr, scale));
}

TEST(DisplayScale, CommandLineChoosesTheScale) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        // -1 means that no scale was given, which stays distinct from the 0 of "auto". When the
        // option is repeated, the last one wins.
        float scale;
        const char* error;
    } cases[] = {
        {{}, true, -1, ""},
        {{"--scale", "2"}, true, 2, ""},
        {{"--scale=1.5"}, true, 1.5f, ""},
        {{"--scale", "auto", "--window"}, true, 0, ""},
        {{"--scale", "3", "--scale", "1"}, true, 1, ""},
        {{"--scale"}, false, -1, "option --scale needs a number or auto"},
        {{"--scale", "0"},
         false,
         -1,
         "--scale 0: the scale must be a number from 0.25 to 8, or auto"},
        {{"--scale=big"},
         false,
         -1,
         "--scale big: the scale must be a number from 0.25 to 8, or auto"},
    };
    for (const Case& c : cases) {
        // The program's name takes the first place, as in a real argv, so the options start at
        // index 1.
        std::vector<char*> argv{const_cast<char*>("grubbo")};
        std::string line;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            line += std::string(" ") + a;
        }
        SCOPED_TRACE("grubbo" + line);
        GameOptions options;
        std::string error;
        EXPECT_EQ(options_parse(int(argv.size()), argv.data(), options, error), c.ok);
        EXPECT_EQ(error, c.error);
        // After a refusal only the result and the error text are compared, not the scale.
        if (c.ok) {
            EXPECT_EQ(options.scale, c.scale);
        }
    }
}

} // namespace

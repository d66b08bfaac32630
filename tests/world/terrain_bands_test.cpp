// Level::Draw merges the soil bands of neighbouring columns into wide rectangles, draws the
// terrain with blending and smooth shading off, and draws only the food that can show; these
// tests hold its whole screen against the plain way: every shape of every column drawn on its
// own as an OpenGL polygon or quad with the state setup_screen leaves (blending and the alpha
// test on, smooth shading), and every food item drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "gl_support.h"
#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "characters/Pig.h"
#include "world/Food.h"
#include "world/Level.h"

#include "shipped_content.h"
#include "terrain_reference.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

using terrain_reference::draw_reference;

std::vector<Rgb> shot_of(const Level& lv, int camX, int camY, bool reference) {
    gl_test_reset();
    if (reference)
        draw_reference(lv, camX, camY);
    else
        const_cast<Level&>(lv).Draw(screen, camX, camY);
    return gl_test_screen();
}

struct Cam {
    int x, y;
};

// Reports the first differing pixel, so a failure says where to look.
void expect_same_screen(const Level& lv, const Cam& cam, const std::string& what) {
    const std::vector<Rgb> want = shot_of(lv, cam.x, cam.y, true);
    const std::vector<Rgb> got = shot_of(lv, cam.x, cam.y, false);
    ASSERT_EQ(want.size(), got.size());
    const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
    if (diff.first == want.end())
        return;
    const size_t at = size_t(diff.first - want.begin());
    const size_t count = size_t(std::count_if(want.begin(), want.end(), [&](const Rgb& p) {
        return !(p == got[size_t(&p - want.data())]);
    }));
    ADD_FAILURE() << what << " camera " << cam.x << "," << cam.y << ": " << count
                  << " pixels differ, the first at " << at % size_t(SCREEN_W) << ","
                  << at / size_t(SCREEN_W);
}

} // namespace

TEST(TerrainBands, MergedBandsEqualPerColumnBands) {
    // Heights chosen so that band tops change inside and between the 32-column squares: flat
    // runs, single-column steps across band boundaries, runs crossing columns 31/32 and
    // 63/64, ice (its own body colour), ground far above and far below the screen, and
    // negative heights (remainders below zero).
    struct Fixture {
        const char* name;
        int (*height)(int column);
        int (*kind)(int column);
    } fixtures[] = {
        {"steps", [](int c) -> int { return 300 + (c / 5) * 23 % 200 - (c % 17 == 0 ? 90 : 0); },
         [](int c) -> int { return (c / 40) % 4; }},
        {"flat across squares", [](int) -> int { return 96; },
         [](int) -> int { return GROUND_GRASS; }},
        {"one-column spikes", [](int c) -> int { return c % 3 ? 350 : 221; },
         [](int c) -> int { return c % 7 == 0 ? GROUND_ICE : GROUND_HAY; }},
        {"cliffs far off screen",
         [](int c) -> int { return (c / 20) % 3 == 0   ? -2000
                                   : (c / 20) % 3 == 1 ? 2500
                                                       : 431; },
         [](int) -> int { return GROUND_WOOD; }},
        {"below zero", [](int c) -> int { return -200 + (c * 13) % 170; },
         [](int c) -> int { return c % 5; }},
        {"band boundaries", [](int c) -> int { return 96 + 128 * ((c / 9) % 4) - (c % 9 == 4); },
         [](int) -> int { return GROUND_GRASS; }},
        // Flat stretches (their bodies are drawn together) ended by one-pixel steps, cliffs up
        // and down beside them, ice inside them and the 32-column shade change.
        {"flat stretches",
         [](int c) -> int {
             const int stretch = c / 7;
             return stretch % 5 == 3 ? 260 + 70 * (c % 7)
                                     : 300 - 90 * (stretch % 4 == 1) + (stretch % 3);
         },
         [](int c) -> int { return c % 11 == 5 ? GROUND_ICE : (c / 13) % 4; }},
    };
    // Cameras put the screen's bottom edge on, just above and just below band boundaries, and
    // start the column range at 0, mid-square and at the level's last columns.
    const Cam cams[] = {{0, 0},     {-10, -100}, {100, 40},   {37, -53},    {517, 72},
                        {1234, 71}, {1234, 73},  {2000, 200}, {3001, -400}, {2600, -300}};
    for (const Fixture& f : fixtures) {
        Level lv;
        lv.Reset();
        for (int c = 0; c < 900; c++)
            lv.Plot(c * COLUMN_WIDTH, 0, 0);
        for (int c = 0; c < 900; c++) {
            lv.heights[size_t(c)] = f.height(c);
            lv.kinds[size_t(c)] = f.kind(c);
        }
        for (const Cam& cam : cams)
            expect_same_screen(lv, cam, f.name);
    }
}

// The shipped levels, with their scenery and food, along their whole length.
TEST(TerrainBands, ShippedLevelsDrawAsPerColumn) {
    const ShippedMedia media;
    if (!media.loaded())
        GTEST_SKIP() << "no media at " << media.path;
    player.x = -100000; // far away: the food lies still
    for (int n = 0; n < LEVEL_COUNT; n++) {
        const std::string name = shipped_level_path(n);
        Level lv;
        ASSERT_TRUE(load_shipped_level(n, lv)) << name;
        const int width = int(lv.heights.size()) * COLUMN_WIDTH;
        for (int k = 0; k < 6; k++) {
            const int camX = std::max(0, (width - SCREEN_W) * k / 5);
            const size_t mid =
                std::min(lv.heights.size() - 1, size_t(camX + SCREEN_W / 2) / COLUMN_WIDTH);
            for (int dy : {-450, -380, -100})
                expect_same_screen(lv, {camX, lv.heights[mid] + dy}, name);
        }
    }
}

// Food is drawn only where it can show: items on, across and just beyond every edge of the
// screen, lying, homing and thrown, must come out as drawing every item does. The terrain's
// own state changes (blending and smooth shading off) must not reach the food drawn after it.
TEST(TerrainBands, FoodNearTheScreenEdgesDrawsAsEveryItem) {
    const ShippedMedia media;
    if (!media.loaded())
        GTEST_SKIP() << "no media at " << media.path;
    Level lv;
    ASSERT_TRUE(load_shipped_level(0, lv));
    player.x = -100000;
    const int camX = 1200;
    const int camY = lv.heights[size_t(camX + SCREEN_W / 2) / COLUMN_WIDTH] - 2 * SCREEN_H / 3;
    int kind = 0;
    for (int d = -40; d <= 40; d += 3) {
        for (int y : {camY + 100, camY + SCREEN_H / 2}) {
            lv.AddFood(camX + d, y, kind++ % 4);
            lv.AddFood(camX + SCREEN_W + d, y, kind++ % 4);
        }
        lv.AddFood(camX + 200, camY + d, kind++ % 4);
        lv.AddFood(camX + 300, camY + SCREEN_H + d, kind++ % 4);
    }
    for (int i = 0; i < 6; i++)
        lv.SpawnFood(i % 4, camX + 100 * i, camY + 50 * i);
    lv.SpawnFood(FOOD_EGG, camX - 5000, camY); // far off, still flying
    for (int i = 0; i < 3; i++) {
        lv.AddFood(camX + 20000 * (i - 1), camY + 300, FOOD_BANANA);
        Food* homing = lv.food.back();
        homing->moving = homing->homing = true;
        homing->x = float(camX + 250 * i + 10);
    }
    lv.ReindexFood();
    expect_same_screen(lv, {camX, camY}, "food at the edges");
    expect_same_screen(lv, {camX + 13, camY - 7}, "food at the edges, camera moved");
}

TEST(TerrainBands, TerrainLeavesBlendingAndShadingAsItFoundThem) {
    Level lv;
    lv.Reset();
    for (int c = 0; c < 400; c++)
        lv.Plot(c * COLUMN_WIDTH, 300 + c % 50, c % 4);
    gl_test_reset();
    glShadeModel(GL_SMOOTH);
    lv.Draw(screen, 0, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
}

/*
 * Draws levels into the test screen and compares single pixels with exact colours: where the
 * terrain starts and stops, its two-tone fringe, the soil checkerboard, and where scenery and food
 * land. Most tests build a level in memory, draw it through a helper that resets the GL state
 * first, then probe the result against the palettes below. The scenery test swaps the global
 * datafile for one of plain coloured pictures while it runs. The range test for thrown food draws
 * nothing and calls the food's update directly. The last test needs the shipped media, skips
 * without it, and also saves a picture of each level it draws.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "characters/Pig.h"
#include "gl_support.h"
#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "world/Food.h"
#include "world/Level.h"

#include "shipped_content.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

// What a pixel reads after the reset in draw() when nothing has been drawn on it.
constexpr Rgb black{0, 0, 0};
// In each ground palette the first two entries are the fringe tones; ice[2] is the body colour of
// ice. Pixels are compared exactly, so a changed terrain colour must be changed here too.
constexpr Rgb grass[2] = {{0, 186, 22}, {23, 159, 12}};
constexpr Rgb ice[3] = {{57, 165, 181}, {43, 147, 224}, {132, 233, 248}};
constexpr Rgb hay[2] = {{222, 215, 10}, {229, 161, 42}};
constexpr Rgb wood[2] = {{116, 86, 34}, {162, 118, 67}};
constexpr Rgb soil[2] = {{159, 85, 12}, {181, 117, 55}};

void flat_level(Level& lv, int columns, int height, int kind) {
    lv.Reset();
    for (int c = 0; c < columns; c++)
        lv.Plot(c * COLUMN_WIDTH, height, kind);
}

// The camera is the world point at the screen's top left corner, so a world point shows at its
// position minus the camera. The reset keeps an earlier shot from showing through.
void draw(Level& lv, int camX, int camY) {
    gl_test_reset();
    lv.Draw(screen, camX, camY);
}

std::string show(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace

// Columns are 4 px wide. Ten of them draw as columns 0 to 8, which end at x 36, so pixel 34 is
// soil and 38 is not. With the camera at -10 the first column begins at pixel 10.
TEST(TerrainDraw, ColumnRangeStopsBeforeTheLastColumnAndAtTheLeftEdge) {
    struct Probe {
        int x, y;
        bool soil;
    };
    struct Case {
        int columns, camX;
        std::vector<Probe> probes;
    } cases[] = {
        {1, 0, {{2, 500, false}, {8, 305, false}}},      // one column: nothing at all
        {2, 0, {{2, 500, true}, {6, 500, false}}},       // two: column 0 only
        {10, 0, {{34, 500, true}, {38, 500, false}}},    // column 9 is never drawn
        {10, -10, {{8, 500, false}, {12, 500, true}}},   // start is 0, not negative
        {1000, 100, {{1, 500, true}, {798, 500, true}}}, // no gap at either edge
        {1000, 3001, {{0, 500, true}, {799, 500, true}}},
    };
    for (const Case& c : cases) {
        Level lv;
        flat_level(lv, c.columns, 300, GROUND_GRASS);
        draw(lv, c.camX, 0);
        for (const Probe& p : c.probes) {
            const Rgb got = gl_test_pixel(p.x, p.y);
            const bool isSoil = got == soil[0] || got == soil[1];
            EXPECT_EQ(isSoil, p.soil) << c.columns << " columns, camX " << c.camX << ", pixel "
                                      << p.x << "," << p.y << " " << show(got);
            // Not being soil is too weak a check, as a fringe colour would pass it; the pixel must
            // be untouched.
            if (!p.soil) {
                EXPECT_EQ(got, black);
            }
        }
    }
}

// Kinds 7 and -3 have no palette of their own and must come out as grass.
TEST(TerrainDraw, SurfaceStripsFormATwoToneFringeOfTheGroundKind) {
    struct Case {
        int kind;
        const Rgb* colours;
    } cases[] = {{GROUND_GRASS, grass}, {GROUND_ICE, ice}, {GROUND_HAY, hay},
                 {GROUND_WOOD, wood},   {7, grass},        {-3, grass}};
    for (const Case& c : cases) {
        Level lv;
        flat_level(lv, 400, 300, c.kind);
        draw(lv, 0, 0);
        std::set<int> seen;
        for (int x = 0; x < 780; x++) {
            // Ten pixels under the ground line, inside the fringe and above the soil body, which
            // starts 32 px down.
            const Rgb got = gl_test_pixel(x, 310);
            const int which = got == c.colours[0] ? 0 : got == c.colours[1] ? 1 : -1;
            ASSERT_NE(which, -1) << "kind " << c.kind << " x " << x << " " << show(got);
            seen.insert(which);
        }
        // One tone along the whole row would pass the loop above, so both must have turned up.
        EXPECT_EQ(seen.size(), 2u) << "kind " << c.kind;
        // Blades rise above the ground line, never above 12 px.
        EXPECT_FALSE(gl_test_pixel(400, 295) == black) << "kind " << c.kind;
        EXPECT_EQ(gl_test_pixel(400, 286), black) << "kind " << c.kind;
    }
}

// Squares are 128 px each way (32 columns of 4 px), and the tone is the parity of square column
// plus band. Pixel (130, 300) lies in square 1, band 2: the sum 3 is odd, giving soil[1]. Pixel
// (130, 140) gives 1 + 1, even, so soil[0]. The camera stays at 0,0, so screen and world positions
// agree.
TEST(TerrainDraw, SoilIsAWorldFixedCheckerboardOfBands) {
    struct Probe {
        int x, y;
        Rgb want;
    };
    struct Case {
        int height, kind;
        std::vector<Probe> probes;
    } cases[] = {
        // Height 100: body 132..256 (band 1), then bands 2, 3, ... from 256.
        {100,
         GROUND_GRASS,
         {{2, 140, soil[1]},
          {2, 250, soil[1]},
          {2, 262, soil[0]},
          {2, 380, soil[0]},
          {2, 390, soil[1]},
          {126, 140, soil[1]},
          {130, 140, soil[0]},
          {130, 300, soil[1]},
          {258, 140, soil[1]}}},
        // Height 96: body 128..256.
        {96, GROUND_HAY, {{2, 130, soil[1]}, {2, 262, soil[0]}, {130, 130, soil[0]}}},
        // Ice keeps its own colour for the first, partial square only.
        {100,
         GROUND_ICE,
         {{2, 140, ice[2]}, {130, 140, ice[2]}, {2, 262, soil[0]}, {130, 262, soil[1]}}},
    };
    for (const Case& c : cases) {
        Level lv;
        flat_level(lv, 400, c.height, c.kind);
        draw(lv, 0, 0);
        for (const Probe& p : c.probes)
            EXPECT_EQ(gl_test_pixel(p.x, p.y), p.want)
                << "height " << c.height << " kind " << c.kind << " pixel " << p.x << "," << p.y
                << " " << show(gl_test_pixel(p.x, p.y));
    }
}

TEST(TerrainDraw, CheckerboardDoesNotMoveWithTheCamera) {
    Level lv;
    lv.Reset();
    // Uneven ground, so the bands cannot simply follow the surface: column 80 gets 400 + 110 - 10
    // = 500.
    for (int c = 0; c < 600; c++)
        lv.Plot(c * COLUMN_WIDTH, 400 + (c * 7) % 150 - (c / 50) * 10, GROUND_GRASS);
    struct Cam {
        int x, y;
    };
    // None of the moves is a whole number of 128 px squares, so a board tied to the screen would
    // change tone at some world points.
    const Cam cams[] = {{0, 0}, {37, -53}, {300, 90}};
    std::vector<std::vector<Rgb>> shots;
    for (const Cam& cam : cams) {
        draw(lv, cam.x, cam.y);
        shots.push_back(gl_test_screen());
    }
    int compared = 0;
    // These columns span world x 322 to 758, which is on screen from all three cameras; only the
    // height can put a point out of view.
    for (int c = 80; c < 190; c++) {
        const int deepest = std::max(lv.heights[size_t(c)], lv.heights[size_t(c) + 1]);
        for (int wy = 64; wy < 1000; wy += 32) {
            // Stay clear of the fringe below the surface, and of the rows where two bands meet.
            if (wy < deepest + 50 || wy % 128 == 0)
                continue;
            // The middle of the 4 px column, away from its edges.
            const int wx = c * COLUMN_WIDTH + 2;
            std::vector<Rgb> seen;
            for (size_t k = 0; k < std::size(cams); k++) {
                const int sx = wx - cams[k].x, sy = wy - cams[k].y;
                if (sx >= 0 && sx < SCREEN_W && sy >= 0 && sy < SCREEN_H)
                    seen.push_back(shots[k][size_t(sy) * SCREEN_W + size_t(sx)]);
            }
            for (const Rgb& s : seen) {
                ASSERT_TRUE(s == soil[0] || s == soil[1]) << wx << "," << wy << " " << show(s);
                ASSERT_EQ(s, seen[0]) << "world pixel " << wx << "," << wy;
            }
            compared += seen.size() > 1;
        }
    }
    // Guards against a loop that skips nearly everything: only points seen by two or more cameras
    // count.
    EXPECT_GT(compared, 200);
}

namespace {

// A small datafile of flat-coloured pictures, standing in for the media.
struct FakeMedia {
    std::vector<DATAFILE> objects;
    std::vector<BITMAP*> bitmaps;
    // Initialised before the constructor body runs, so it holds the datafile in use until then.
    DATAFILE* saved = data;

    FakeMedia() {
        // Sized once and never grown, because `data` points into this vector. Index 30 holds the
        // end marker, so Add() may use 0 to 29 only.
        objects.resize(31);
        for (DATAFILE& d : objects)
            d = {nullptr, DAT_DATA, 0, nullptr};
        Add(4, 24, 24, makecol(200, 30, 30));  // apple
        Add(7, 32, 20, makecol(240, 120, 20)); // carrot
        Add(29, 64, 64, makecol(250, 250, 240));
        objects[30] = {nullptr, DAT_END, 0, nullptr};
        data = objects.data();
        gl_install_textures();
    }
    ~FakeMedia() {
        // Put the old datafile back first, so that `data` never refers to destroyed bitmaps.
        data = saved;
        for (BITMAP* b : bitmaps)
            destroy_bitmap(b);
    }
    void Add(int index, int w, int h, int colour) {
        BITMAP* b = create_bitmap(w, h);
        clear_to_color(b, colour);
        bitmaps.push_back(b);
        objects[size_t(index)] = {b, DAT_BITMAP, 0, nullptr};
    }
};

} // namespace

TEST(SceneryAndFoodDraw, PicturesStandOnTheirAnchorAndFoodIsCentred) {
    FakeMedia media;
    Level lv;
    lv.Reset();
    testing::internal::CaptureStdout();
    lv.AddScenery(400, 300, 29);
    lv.AddScenery(100, 300, 23);  // not a picture: nothing is drawn
    lv.AddScenery(200, 300, 999); // beyond the datafile: nothing is drawn
    testing::internal::GetCapturedStdout();
    // Built by hand because the AddScenery calls above take no flag.
    SceneryPicture* flagged = new SceneryPicture(600, 300, 29, 3);
    ASSERT_TRUE(lv.scenery->TryInsert(flagged, true));
    lv.AddFood(250, 150, FOOD_APPLE);
    lv.AddFood(500, 450, FOOD_CARROT);
    draw(lv, 10, 20);

    // The same numbers as the fills in FakeMedia; change them together.
    const Rgb white{250, 250, 240}, apple{200, 30, 30}, carrot{240, 120, 20};
    // Scenery is anchored at its bottom centre: 400 - 10 - 32 = 358 and 300 - 20 - 64 = 216 for
    // the 64 px picture. Probes sit just inside and just outside each edge. Those at x 60 and 160
    // lie where the two undrawable items would show if they had a 64 px picture.
    struct Probe {
        int x, y;
        Rgb want;
    } probes[] = {
        // SceneryPicture at (400, 300): picture from (358, 216) to (421, 279) on screen.
        {359, 217, white},
        {420, 278, white},
        {356, 240, black},
        {423, 240, black},
        {390, 214, black},
        {390, 281, black},
        {559, 217, white}, // non-zero flag: the same picture
        {60, 250, black},
        {160, 250, black},
        // Food 24 x 24 centred on (240, 130); carrot 32 x 20 centred on (490, 430).
        {229, 119, apple},
        {250, 140, apple},
        {226, 130, black},
        {253, 130, black},
        {475, 421, carrot},
        {505, 439, carrot},
        {473, 430, black},
        {490, 418, black},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(gl_test_pixel(p.x, p.y), p.want)
            << p.x << "," << p.y << " " << show(gl_test_pixel(p.x, p.y));
}

// The limits are 2400 px across and 1800 px up or down, each axis on its own: (2399, 1799) is kept
// although it is nearly 3000 px away in a straight line.
TEST(FoodOnScreen, ThrownItemsGoThreeScreensFromThePig) {
    player.x = 5000;
    player.y = 5000;
    struct Case {
        float dx, dy;
        bool removed;
    } cases[] = {{0, 1801, true},  {0, 1799, false},  {0, -1801, true},   {2401, 0, true},
                 {-2401, 0, true}, {-2399, 0, false}, {2399, 1799, false}};
    for (const Case& c : cases) {
        Food a(0, 0, FOOD_EGG);
        a.x = player.x + c.dx;
        a.y = player.y + c.dy;
        a.moving = true;
        a.collectable = false;
        // The time step is tiny so that the item's own motion does not blur the one-pixel margins.
        EXPECT_EQ(a.Update(0.0001f, player.x, player.y) != FoodStep::Keeps, c.removed)
            << c.dx << "," << c.dy;
    }
}

// Draws each shipped level with its media and keeps the pictures as levelNN_shot.bmp.
TEST(ShippedLevelPicture, ShowsFringeSoilSceneryAndFood) {
    const ShippedMedia media;
    if (!media.loaded())
        GTEST_SKIP() << "no media at " << media.path;

    struct View {
        int level, camX;
    } views[] = {{0, 1000}, {1, 3500}, {2, 2900}, {3, 5000}};
    for (const View& v : views) {
        char name[64];
        snprintf(name, sizeof name, "level%02d", v.level);
        Level lv;
        ASSERT_TRUE(load_shipped_level(v.level, lv)) << name;
        // Column 100 from the left edge is 400 px in, so the ground there shows at screen y 380.
        const int camY = lv.heights[size_t(v.camX / COLUMN_WIDTH + 100)] - 380;
        player.x = -100000; // far away: the food lies still
        // The draw() helper is no use here: its reset would come after the sky fill and wipe it.
        gl_test_reset();
        glClearColor(8 / 255.f, 191 / 255.f, 233 / 255.f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        lv.Draw(screen, v.camX, camY);
        const std::vector<Rgb> shot = gl_test_screen();

        // A 24-bit bitmap with makecol24 keeps the full 8 bits of each channel, whatever the
        // current colour depth.
        BITMAP* bmp = create_bitmap_ex(24, SCREEN_W, SCREEN_H);
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                const Rgb& p = shot[size_t(y) * SCREEN_W + size_t(x)];
                putpixel(bmp, x, y, makecol24(p.r, p.g, p.b));
            }
        save_bitmap((std::string(name) + "_shot.bmp").c_str(), bmp, nullptr);
        destroy_bitmap(bmp);

        const Rgb sky{8, 191, 233};
        std::set<std::string> kinds;
        int other = 0;
        for (const Rgb& p : shot) {
            // The comparison adds 0 or 1 to the name, so the set records which of the two tones
            // appeared.
            if (p == grass[0] || p == grass[1])
                kinds.insert("grass" + std::to_string(p == grass[1]));
            else if (p == soil[0] || p == soil[1])
                kinds.insert("soil" + std::to_string(p == soil[1]));
            else if (!(p == sky) && !(p == hay[0]) && !(p == hay[1]))
                other++;
        }
        // Each view must show both tones of grass and of soil, so a new camera position has to
        // include them.
        EXPECT_EQ(kinds, (std::set<std::string>{"grass0", "grass1", "soil0", "soil1"})) << name;
        EXPECT_GT(other, 2000) << name << ": scenery and food should show";
    }
}

/*
 * Checks the level text format in both directions: text is compiled into a Level whose columns,
 * food and scenery are compared with worked-out values, and a Level is dumped to text that must
 * compile to the same level again. The tests reach the compiler through compile(), which takes its
 * names from one shared manifest and keeps printed output off the console. Mistakes must fail with
 * an exact message that carries the line number. The last test checks the layout of four shipped
 * levels and sends them through the same round trip; it is skipped in a build without content.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>

#include "LevelText.h"
#include "world/Apple.h"
#include "world/Level.h"

#include "ShippedContent.h"
#include "world/Object.h"
#include "world/QuadMap.h"

namespace {

// Loaded on the first call and shared by the later ones. The lambda returns a value, so it can use
// EXPECT but not ASSERT: a failed load is reported once, in whichever test asks first.
const Manifest& manifest() {
    static Manifest m = [] {
        Manifest loaded;
        std::string err;
        EXPECT_TRUE(loaded.Load(GRUBBO_MANIFEST, err)) << err;
        return loaded;
    }();
    return m;
}

// Printed output is captured and dropped. Googletest allows one stdout capture at a time, so a
// caller must not have one open here.
bool compile(const std::string& text, Level& lv, std::string& err) {
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    const bool ok = leveltext_compile(in, "t.txt", manifest(), lv, err);
    testing::internal::GetCapturedStdout();
    return ok;
}

// Copies pointers, not objects, so the list is of use only while lv lives. The order is the
// index's own and not that of the text.
std::list<Object*> scenery_of(const Level& lv) {
    std::list<Object*> all;
    lv.scenery->CollectAll(&all);
    return all;
}

} // namespace

TEST(LevelText, SlopesJoinControlPointsColumnByColumn) {
    Level lv;
    std::string err;
    ASSERT_TRUE(compile("start 700\n"
                        "line 16 700 grass   # columns 1..4\n"
                        "line 32 684 ice\n"
                        "smooth 64 700 wood\n",
                        lv, err))
        << err;
    // A column is 4 px wide and both ends count: x 64 is column 16, which makes 17. ASSERT,
    // because the checks below index up to column 16.
    ASSERT_EQ(lv.heights.size(), 17u);
    // From column 4 to column 8 the ground goes from 700 to 684, which is 4 px a column: 696, 692,
    // 688, 684.
    EXPECT_EQ(std::vector<int>(lv.heights.begin(), lv.heights.begin() + 9),
              (std::vector<int>{700, 700, 700, 700, 700, 696, 692, 688, 684}));
    EXPECT_EQ(lv.kinds[0], GROUND_GRASS); // the start takes the first stretch's kind
    // A stretch owns the columns after the previous point up to its own, so ice begins at column
    // 5, not at 4.
    EXPECT_EQ(lv.kinds[5], GROUND_ICE);
    EXPECT_EQ(lv.kinds[16], GROUND_WOOD);
    // Eased: flat at both ends, half way at the middle.
    EXPECT_EQ(lv.heights[12], 692);
    // A straight line would rise 16 px over eight columns, 2 in each; the eased curve must start
    // and end with smaller steps.
    EXPECT_LE(lv.heights[9] - lv.heights[8], 1);
    EXPECT_LE(lv.heights[16] - lv.heights[15], 1);
}

TEST(LevelText, FoodAndSceneryStandOnTheGround) {
    Level lv;
    std::string err;
    ASSERT_TRUE(compile("food 10 ^40 carrot 3 8\n" // food may come before the terrain
                        "food 2 123 egg\n"
                        "scenery 20 HENHOUSE\n"
                        "scenery 40 hen 555\n"
                        "scenery 60 3\n"
                        "start 600\n"
                        "line 40 640 hay\n"
                        "line 100 640 hay\n",
                        lv, err))
        << err;
    std::vector<std::vector<int>> food;
    for (const Apple* a : lv.apples)
        food.push_back({int(a->x), int(a->y), a->kind});
    // Count 3 and step 8 give x 10, 18 and 26, and ^40 is measured from the ground under each. The
    // ground rises 4 px a column from 600, so column 2 is at 608 and the first carrot at 568. A Y
    // without ^ is used as it stands.
    EXPECT_EQ(food, (std::vector<std::vector<int>>{{10, lv.heights[2] - 40, 3},
                                                   {18, lv.heights[4] - 40, 3},
                                                   {26, lv.heights[6] - 40, 3},
                                                   {2, 123, 2}}));
    std::set<std::vector<int>> objects;
    for (const Object* o : scenery_of(lv))
        objects.insert({o->x, o->y, o->picture, o->flag});
    // Pictures are found by name in either case or by number. Without a Y the piece stands
    // SCENERY_LIFT above its column: x 20 is column 5, at 620. The hen keeps its given 555.
    EXPECT_EQ(objects, (std::set<std::vector<int>>{{20, lv.heights[5] - SCENERY_LIFT, 29, 0},
                                                   {40, 555, 30, 0},
                                                   {60, 640 - SCENERY_LIFT, 3, 0}}));
}

TEST(LevelText, MistakesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"line 10 700 grass\n", "t.txt:1: the terrain needs a start line first"},
        {"start 700\nstart 600\n", "t.txt:2: the terrain has already started"},
        {"start 700\nline 8 700 grass\nline 8 600 grass\n",
         "t.txt:3: x must lie in a column right of the previous point"},
        {"start 700\nline 8 -1 grass\n", "t.txt:2: heights must not be negative"},
        {"start 700\nline 8 700 lava\n", "t.txt:2: unknown ground kind lava"},
        {"start 700\nline 8 700\n", "t.txt:2: expected: line X HEIGHT KIND"},
        {"start 700\n\n# note\nhop 1 2\n", "t.txt:4: unknown command hop"},
        {"start 700\nline 40 700 grass\nfood 4 ^10 pear\n", "t.txt:3: unknown food pear"},
        {"start 700\nline 40 700 grass\nfood 4 ^10 apple 5 20\n",
         "t.txt:3: x 44 is outside the terrain"},
        {"start 700\nline 40 700 grass\nfood 4 high apple\n",
         "t.txt:3: Y must be a number, or ^N for N px above the ground"},
        {"start 700\nline 40 700 grass\nscenery 4 UNICORN\n",
         "t.txt:3: no picture is called UNICORN"},
        {"start 700\nline 40 700 grass\nscenery 4 HEN\nscenery 5 HEN\n",
         "t.txt:4: scenery at (5, 690) was refused: too close to another object or out of "
         "bounds"},
        {"start 700\nline 40 700 grass\nscenery 4 HEN 100001\n",
         "t.txt:3: scenery at (4, 100001) was refused: too close to another object or out of "
         "bounds"},
        {"start 99999999999\n", "t.txt:1: expected: start HEIGHT [KIND], with HEIGHT >= 0"},
    };
    for (const Case& c : cases) {
        Level lv;
        std::string err;
        EXPECT_FALSE(compile(c.text, lv, err)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

TEST(LevelText, DumpCompilesBackToTheSameLevel) {
    Level lv;
    std::string err;
    ASSERT_TRUE(compile("start 700 hay\n"
                        "line 800 700 grass\n"
                        "smooth 1600 600 grass\n"
                        "smooth 2000 760 ice\n"
                        "line 2400 500 wood\n"
                        "line 2404 501 2\n"
                        "food 100 ^48 banana 4 120\n"
                        "scenery 1200 BARN\n"
                        "scenery 300 ROCK 690\n",
                        lv, err))
        << err;
    // x 2408 is column 602, directly after the last point at 2404, so the terrain stays without a
    // gap.
    lv.Plot(2408, 650, 9); // a kind without a name survives as a number
    std::ostringstream text;
    leveltext_dump(lv, manifest(), text);
    // The dump must find the curve again in the bare heights and write it as one command. The
    // space after BARN shows that a Y follows, although the source line gave none.
    EXPECT_NE(text.str().find("smooth 1600 600 grass\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("scenery 1200 BARN "), std::string::npos) << text.str();

    Level back;
    ASSERT_TRUE(compile(text.str(), back, err)) << err << "\n" << text.str();
    EXPECT_EQ(back.heights, lv.heights);
    EXPECT_EQ(back.kinds, lv.kinds);
    ASSERT_EQ(back.apples.size(), lv.apples.size());
    EXPECT_EQ(scenery_of(back).size(), scenery_of(lv).size());
}

// The shipped levels keep the rules the game's start, end and characters rely on.
TEST(ShippedLevels, KeepTheLandingTheRunOutAndTheirSceneryOnTheGround) {
    if (!GRUBBO_HAVE_LEVELS)
        GTEST_SKIP() << "built without content (GRUBBO_CONTENT off)";
    for (int n = 0; n < 4; n++) {
        const std::string path = shipped_level_path(n);
        Level lv;
        ASSERT_TRUE(load_shipped_level(n, lv)) << path;
        const int columns = int(lv.heights.size());
        EXPECT_GE(columns * COLUMN_WIDTH, 20000) << path;
        EXPECT_LE(columns * COLUMN_WIDTH, 60000) << path;
        // The first 600 px are 150 columns at one height; the loop below asks the same of the last
        // 400 px, 100 columns.
        for (int c = 0; c < 600 / COLUMN_WIDTH; c++)
            ASSERT_EQ(lv.heights[size_t(c)], lv.heights[0]) << path << " column " << c;
        for (int c = columns - 400 / COLUMN_WIDTH; c < columns; c++)
            ASSERT_EQ(lv.heights[size_t(c)], lv.heights.back()) << path << " column " << c;
        for (int h : lv.heights) {
            ASSERT_GE(h, 300) << path;
            ASSERT_LE(h, 900) << path;
        }
        EXPECT_GE(lv.apples.size(), 50u) << path;
        for (const Apple* a : lv.apples)
            ASSERT_LT(int(a->x) / COLUMN_WIDTH, columns) << path;
        const std::list<Object*> objects = scenery_of(lv);
        EXPECT_GE(objects.size(), 30u) << path;
        // A piece is tied to the column its x falls in, the same rule the compiler applies when a
        // scenery line has no Y.
        for (const Object* o : objects)
            EXPECT_EQ(o->y, lv.heights[size_t(o->x / COLUMN_WIDTH)] - SCENERY_LIFT)
                << path << " x " << o->x;

        std::ostringstream text;
        leveltext_dump(lv, manifest(), text);
        Level back;
        std::string err;
        ASSERT_TRUE(compile(text.str(), back, err)) << path << ": " << err;
        EXPECT_EQ(back.heights, lv.heights) << path;
        EXPECT_EQ(back.kinds, lv.kinds) << path;
        EXPECT_EQ(back.apples.size(), lv.apples.size()) << path;
        EXPECT_EQ(scenery_of(back).size(), objects.size()) << path;
    }
}

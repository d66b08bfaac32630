/*
 * Levels are built in memory or as hand-laid bytes, sent through Save and Load on scratch files,
 * and compared as raw bytes or as snapshots. The byte offsets follow one little-endian layout: a
 * 32-byte header that starts with the column and food counts, 8 bytes per column, 12 per food
 * item, a 4-byte scenery count and 16 bytes per scenery object. The last tests use no files and
 * check plotting, ground lookup and scenery directly on a Level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

#include "level_snapshot.h"
#include "scratch_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The directory is made on the first call and shared by later ones, so a name used again, such as
// damaged.map, means the same file, which write_file overwrites.
std::string temp_path(const std::string& name) {
    static const ScratchDir dir("level-file");
    return dir.File(name);
}

// A file that cannot be opened gives empty Bytes, not an error, so callers assert the save or the
// size first.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Overwrites four bytes in place, lowest first, so b must already reach at + 4. The cast to
// unsigned gives negative values their two's complement bytes: -2 becomes FE FF FF FF.
void put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = (uint32_t(v) >> (8 * i)) & 0xFF;
}

// A quiet Load: its progress lines are not what these tests look at.
bool load(Level& lv, const std::string& path, std::string* out = nullptr) {
    // GoogleTest allows one stdout capture at a time, so load and save must not be called while a
    // test holds its own.
    testing::internal::CaptureStdout();
    const bool ok = lv.Load(path.c_str());
    fflush(stdout);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out)
        *out = text;
    return ok;
}

bool save(Level& lv, const std::string& path) {
    testing::internal::CaptureStdout();
    const bool ok = lv.Save(path.c_str());
    testing::internal::GetCapturedStdout();
    return ok;
}

// Three columns, two food items, two scenery objects.
void build_small(Level& lv) {
    // Reset creates the scenery root; without it both AddScenery calls below would keep nothing.
    lv.Reset();
    lv.Plot(0, 700, GROUND_GRASS);
    lv.Plot(4, 690, GROUND_ICE);
    lv.Plot(8, 680, GROUND_WOOD);
    lv.AddFood(5, 600, FOOD_EGG);
    lv.AddFood(9, 610, FOOD_CARROT);
    lv.AddScenery(4, 690, 29);
    lv.AddScenery(300, 700, 30);
}

} // namespace

TEST(LevelFile, SizesFollowTheRecordCounts) {
    Level empty;
    // A level that was never Reset has no scenery root, yet it must still write the zero scenery
    // count: 32 + 4 = 36 bytes.
    ASSERT_TRUE(save(empty, temp_path("never_loaded.map")));
    EXPECT_EQ(read_file(temp_path("never_loaded.map")), Bytes(36, 0));

    empty.Reset();
    ASSERT_TRUE(save(empty, temp_path("empty.map")));
    EXPECT_EQ(read_file(temp_path("empty.map")), Bytes(36, 0));

    Level small;
    small.Reset();
    small.Plot(8, 500, GROUND_HAY);
    small.AddFood(1, 2, FOOD_BANANA);
    ASSERT_TRUE(save(small, temp_path("72.map")));
    const Bytes b = read_file(temp_path("72.map"));
    // Plotting at x 8 makes three columns, so the size is 32 + 3 * 8 + 12 + 4 = 72. Column 2
    // starts at 32 + 2 * 8 = 48 and holds height 500, which is F4 01, then its kind.
    ASSERT_EQ(b.size(), 72u);
    const Bytes head{3, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), head);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 32), Bytes(24, 0));
    const Bytes column2{0xF4, 0x01, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(Bytes(b.begin() + 48, b.begin() + 56), column2);
}

TEST(LevelFile, SaveAndLoadRoundTripTruncatingFoodPositions) {
    Level lv;
    build_small(lv);
    Food* moving = lv.food.front();
    moving->x = 12.75f;
    moving->moving = moving->homing = true;
    const std::string path = temp_path("round.map");
    ASSERT_TRUE(save(lv, path));

    Level back;
    ASSERT_TRUE(load(back, path));
    EXPECT_EQ(back.heights, lv.heights);
    EXPECT_EQ(back.kinds, lv.kinds);
    ASSERT_EQ(back.food.size(), 2u);
    EXPECT_EQ(back.food.front()->x, 12.0f);
    EXPECT_FALSE(back.food.front()->moving);
    EXPECT_TRUE(back.food.front()->collectable);
    // The snapshots are not compared whole, because the x cut from 12.75 to 12 makes their food
    // differ.
    EXPECT_EQ(snapshot(back).scenery, snapshot(lv).scenery);
}

TEST(LevelFile, LoadingTwiceLeavesOneCopy) {
    Level lv;
    build_small(lv);
    const std::string path = temp_path("twice.map");
    ASSERT_TRUE(save(lv, path));
    Level back;
    ASSERT_TRUE(load(back, path));
    // If Load appended instead of replacing, the second call would leave six columns and four food
    // items.
    ASSERT_TRUE(load(back, path));
    EXPECT_EQ(snapshot(back), snapshot(lv));
}

TEST(LevelFile, MissingFileKeepsTheLevel) {
    Level lv;
    build_small(lv);
    const Snapshot before = snapshot(lv);
    std::string out;
    EXPECT_FALSE(load(lv, temp_path("no_such_file.map"), &out));
    EXPECT_EQ(snapshot(lv), before);
    EXPECT_NE(out.find("Opening level file"), std::string::npos);
}

TEST(LevelFile, DamagedFilesAreRefusedAndTheLevelStaysAsItWas) {
    Level source;
    build_small(source);
    const std::string goodPath = temp_path("good.map");
    ASSERT_TRUE(save(source, goodPath));
    const Bytes good = read_file(goodPath);
    // 32 header + 3 * 8 columns + 2 * 12 food + 4 + 2 * 16 scenery.
    ASSERT_EQ(good.size(), 116u);

    // In the good file the columns fill bytes 32 to 55, the food 56 to 79, the scenery count 80 to
    // 83 and the scenery 84 to 115. The cut at 100 falls exactly between the two objects, so only
    // the count shows that one is gone. Five food items end at 56 + 60 = 116, the end of the file,
    // with nothing left for the scenery count.
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    auto with = [&](size_t at, int32_t v) {
        Bytes b = good;
        put32(b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut short", cut(20)},
        {"header only", cut(32)},
        {"cut inside the columns", cut(44)},
        {"cut inside the food", cut(70)},
        {"cut before the scenery count", cut(80)},
        {"cut inside the scenery", cut(100)},
        {"too many columns", with(0, 10)},
        {"absurd column count", with(0, 0x7FFFFFFF)},
        {"too many food items", with(4, 5)},
        {"negative columns", with(0, -1)},
        {"negative food", with(4, -2)},
        {"too many scenery objects", with(80, 3)},
        {"negative scenery count", with(80, -1)},
        {"unknown food kind", with(32 + 24 + 8, 4)},
        {"negative food kind", with(32 + 24 + 12 + 8, -1)},
    };
    for (const Case& c : cases) {
        Level lv;
        build_small(lv);
        // The extra column makes this level differ from the source; without it, a Load that had
        // already replaced the terrain before failing would go unnoticed.
        lv.Plot(40, 333, GROUND_HAY);
        const Snapshot before = snapshot(lv);
        const std::string path = temp_path("damaged.map");
        write_file(path, c.bytes);
        std::string out;
        EXPECT_FALSE(load(lv, path, &out)) << c.what;
        EXPECT_EQ(snapshot(lv), before) << c.what;
        EXPECT_NE(out.find("Error reading " + path + ": "), std::string::npos) << c.what << out;
    }
}

TEST(LevelFile, UnknownGroundKindsAndObjectFlagsAreKept) {
    // One column at 32, no food, the scenery count at 40 and one object from 44 to 59.
    Bytes b(32 + 8 + 4 + 16, 0);
    put32(b, 0, 1);
    put32(b, 32, 640);
    put32(b, 36, 7);
    put32(b, 40, 1);
    put32(b, 44, 100);
    put32(b, 48, 640);
    put32(b, 52, 42);
    put32(b, 56, 5);
    const std::string path = temp_path("kinds.map");
    write_file(path, b);
    Level lv;
    ASSERT_TRUE(load(lv, path));
    EXPECT_EQ(lv.kinds, std::vector<int>{7});
    const Snapshot s = snapshot(lv);
    EXPECT_EQ(s.scenery, (std::set<std::vector<int>>{{100, 640, 42, 5}}));
}

TEST(LevelFile, SceneryRefusedWhileLoadingIsDropped) {
    // Two objects on the same spot and one outside the index: only the first is kept.
    Bytes b(32 + 4 + 3 * 16, 0);
    // With no columns and no food the scenery count comes right after the header, and the records
    // start at 36.
    put32(b, 32, 3);
    const int32_t recs[3][2] = {{50, 60}, {51, 61}, {-5, 20}};
    for (int i = 0; i < 3; i++) {
        put32(b, 36 + 16 * size_t(i), recs[i][0]);
        put32(b, 40 + 16 * size_t(i), recs[i][1]);
    }
    const std::string path = temp_path("refused.map");
    write_file(path, b);
    Level lv;
    // A refused object does not fail the load, unlike a bad count or food kind.
    ASSERT_TRUE(load(lv, path));
    EXPECT_EQ(snapshot(lv).scenery, (std::set<std::vector<int>>{{50, 60, 0, 0}}));
}

// The float 2147483647.0f is really 2^31, one more than an int32_t holds, and converting such a
// value directly is undefined in C++. Save therefore has to limit the range first, cut fractions
// toward zero and write NaN as 0.
TEST(LevelFile, FoodAtTheEndsOfTheIntRangeSavesWithoutWrapping) {
    struct Case {
        float x;
        int32_t saved;
    } cases[] = {{2147483647.0f, INT32_MAX},
                 {-2147483648.0f, INT32_MIN},
                 {1e20f, INT32_MAX},
                 {-1e20f, INT32_MIN},
                 {-7.9f, -7},
                 {NAN, 0}};
    for (const Case& c : cases) {
        Level lv;
        lv.Reset();
        lv.AddFood(0, 0, FOOD_APPLE);
        lv.food.front()->x = c.x;
        const std::string path = temp_path("far_food.map");
        ASSERT_TRUE(save(lv, path));
        const Bytes b = read_file(path);
        // 32 + 12 + 4 bytes, with the food's x first in its record, at 32.
        ASSERT_EQ(b.size(), 48u);
        const int32_t x = int32_t(uint32_t(b[32]) | uint32_t(b[33]) << 8 | uint32_t(b[34]) << 16 |
                                  uint32_t(b[35]) << 24);
        EXPECT_EQ(x, c.saved) << c.x;
    }
}

TEST(LevelFile, UnwritablePathIsReportedAsAFailure) {
    Level lv;
    build_small(lv);
    EXPECT_FALSE(save(lv, temp_path("no_such_dir/level.map")));
}

// A column is 4 units wide, so x 10 lands in column 2, and the columns skipped on the way get
// height 0 and kind 0. Negative x needs its own refusal, since -1 / 4 is 0 in integer division and
// would otherwise hit column 0.
TEST(LevelPlot, GrowsTheTerrainToTheColumnUnderX) {
    struct Case {
        std::vector<std::vector<int>> plots; // x, y, kind
        std::vector<int> heights, kinds;
    } cases[] = {
        {{{10, 400, 1}}, {0, 0, 400}, {0, 0, 1}},
        {{{0, 5, 2}, {4, 6, 3}}, {5, 6}, {2, 3}},       // x = 4 * count adds one column
        {{{8, 5, 2}, {0, 9, 1}}, {9, 0, 5}, {1, 0, 2}}, // plotting inside does not grow
        {{{3, 7, 0}}, {7}, {0}},                        // x 3 is still column 0
        {{{-1, 5, 0}, {4, -1, 0}}, {}, {}},             // negative x or y: nothing
    };
    for (const Case& c : cases) {
        Level lv;
        for (const auto& p : c.plots)
            lv.Plot(p[0], p[1], p[2]);
        EXPECT_EQ(lv.heights, c.heights);
        EXPECT_EQ(lv.kinds, c.kinds);
    }
}

// Everything that stands on the terrain asks the level for the ground under x.
TEST(LevelGround, ReadsTheColumnUnderXOrTheNearestOne) {
    Level lv;
    lv.Plot(0, 500, GROUND_GRASS);
    lv.Plot(4, 510, GROUND_ICE);
    lv.Plot(8, 520, GROUND_HAY);
    const float nan = std::nanf("");
    // Three columns cover x from 0 up to 12. At 12 the division gives column 3, which is brought
    // back to 2; 1e30 and NaN do not fit an int, so they must be settled before any conversion.
    struct {
        float x;
        int column, height, kind;
    } cases[] = {
        {0, 0, 500, GROUND_GRASS},     {3.99f, 0, 500, GROUND_GRASS},  {4, 1, 510, GROUND_ICE},
        {11.9f, 2, 520, GROUND_HAY},   {12, 2, 520, GROUND_HAY},       {1e30f, 2, 520, GROUND_HAY},
        {-0.5f, 0, 500, GROUND_GRASS}, {-1e30f, 0, 500, GROUND_GRASS}, {nan, 0, 500, GROUND_GRASS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(lv.ColumnUnder(c.x), c.column);
        EXPECT_EQ(lv.HeightUnder(c.x), c.height);
        EXPECT_EQ(lv.KindUnder(c.x), c.kind);
    }
    const Level empty;
    // Column 0 is the answer even when there are no columns, so a caller must not index heights
    // with it unchecked.
    EXPECT_EQ(empty.ColumnUnder(10), 0);
    EXPECT_EQ(empty.HeightUnder(10), 0);
    EXPECT_EQ(empty.KindUnder(10), GROUND_GRASS);
}

TEST(LevelScenery, AddBgItemNeedsARootAndOwnsWhatItKeeps) {
    Level lv;
    lv.AddScenery(10, 10, 29);
    // AddScenery does not create a root on demand; the object is simply not kept.
    EXPECT_EQ(lv.scenery, nullptr);
    lv.Reset();
    testing::internal::CaptureStdout();
    lv.AddScenery(10, 10, 29);
    lv.AddScenery(11, 11, 30); // refused: the level releases it
    lv.AddScenery(-1, 10, 30); // refused
    testing::internal::GetCapturedStdout();
    // The first object holds the spot against the one a unit away, and its flag is 0.
    EXPECT_EQ(snapshot(lv).scenery, (std::set<std::vector<int>>{{10, 10, 29, 0}}));
}

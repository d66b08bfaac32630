/*
 * Checks that level text compiles into the terrain, food and scenery it describes, that wrong text
 * is refused with its line named, and that a dumped level compiles back to the same one. Most
 * tests pass text and a picture manifest to compile(), which fills a Level, and then read its
 * columns, food and scenery index. The manifest decides where pictures stand, since positions
 * follow from picture sizes, so a dump must be compiled with the manifest it was written with. The
 * sky tests and the shipped levels need the built content and are skipped without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <list>
#include <set>
#include <sstream>
#include <string>

#include "Crowding.h"
#include "LevelText.h"
#include "Sky.h"
#include "world/Food.h"
#include "world/Level.h"

#include "shipped_content.h"
#include "scratch_dir.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

// The picture names alone: every picture counts as 64 x 64.
const Manifest& manifest() {
    // Loaded once, at the first call, and shared; tests that need other sizes change a copy.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    static Manifest m = [] {
        Manifest loaded;
        std::string err;
        EXPECT_TRUE(loaded.Load(GRUBBO_MANIFEST, err)) << err;
        return loaded;
    }();
    return m;
}

// The names with the shipped pictures' sizes, as the build compiles the levels; without them
// (a build without content) no sizes at all.
const Manifest& shipped_manifest() {
    static Manifest m = [] {
        Manifest loaded = manifest();
        std::string err;
        // The flag is tested first, so a build without content never tries to open the datafile.
        // Emptying shapes also drops a partial load, and an empty shapes is what the sky tests
        // take as their sign to skip.
        if (!GRUBBO_HAVE_LEVELS ||
            !loaded.LoadPictures(std::string(GRUBBO_RUN_DIR) + "/media/grubbo.dat", err))
            loaded.shapes.clear();
        return loaded;
    }();
    return m;
}

bool compile(const std::string& text, Level& lv, std::string& err,
             const Manifest& names = manifest()) {
    std::istringstream in(text);
    // Keeps what leveltext_compile prints out of the test log. GoogleTest allows one stdout
    // capture at a time, so compile must not be called while another capture is open.
    testing::internal::CaptureStdout();
    const bool ok = leveltext_compile(in, "t.txt", names, lv, err);
    testing::internal::GetCapturedStdout();
    return ok;
}

// A barn 160 x 148, a rock 58 x 26 (solid), the rest 64 x 64.
Manifest sized_manifest() {
    // A copy, so the sizes set here do not leak into the shared manifest. Pictures not given a
    // shape keep counting as 64 x 64.
    Manifest m = manifest();
    PictureShape barn, rock;
    barn.w = 160;
    barn.h = 148;
    rock.w = 58;
    rock.h = 26;
    m.shapes[m.byName.at("BARN")] = barn;
    m.shapes[m.byName.at("ROCK")] = rock;
    return m;
}

// The pointers still belong to the level's index and are valid only while lv lives. Their order is
// that of the index, not of the text, so tests compare them as sets or by count.
std::list<SceneryPicture*> scenery_of(const Level& lv) {
    std::list<SceneryPicture*> all;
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
    // Columns are 4 px wide and the one holding the last point is included: 64 / 4 + 1 = 17.
    ASSERT_EQ(lv.heights.size(), 17u);
    // x 16 is column 4 and x 32 is column 8, so the 16 px between 700 and 684 are spread as 4 px a
    // column. Smaller values are higher ground.
    EXPECT_EQ(std::vector<int>(lv.heights.begin(), lv.heights.begin() + 9),
              (std::vector<int>{700, 700, 700, 700, 700, 696, 692, 688, 684}));
    EXPECT_EQ(lv.kinds[0], GROUND_GRASS); // the start takes the first stretch's kind
    // A stretch gives its kind to the columns right of the previous point up to and including its
    // own: column 5 (x 20) is already ice, and column 16, the last point, is wood.
    EXPECT_EQ(lv.kinds[5], GROUND_ICE);
    EXPECT_EQ(lv.kinds[16], GROUND_WOOD);
    // Eased: flat at both ends, half way at the middle.
    EXPECT_EQ(lv.heights[12], 692);
    // A straight line would change by 2 px in each of these 8 columns; easing leaves at most 1 px
    // in the first and the last one.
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
    // The count 3 and the spacing 8 turn x 10 into 10, 18 and 26, in columns 2, 4 and 6. Each
    // takes the height of its own column, so the row follows the slope; the plain 123 is used as
    // it stands.
    std::vector<std::vector<int>> food;
    for (const Food* a : lv.food)
        food.push_back({int(a->x), int(a->y), a->kind});
    EXPECT_EQ(food, (std::vector<std::vector<int>>{{10, lv.heights[2] - 40, 3},
                                                   {18, lv.heights[4] - 40, 3},
                                                   {26, lv.heights[6] - 40, 3},
                                                   {2, 123, 2}}));
    // A picture may be given by name in either case or by number: hen gives 30 and 3 stays 3.
    std::set<std::vector<int>> objects;
    for (const SceneryPicture* o : scenery_of(lv))
        objects.insert({o->x, o->y, o->picture, o->flag});
    // A 64 px wide picture cannot stand on the slope at x 20, which rises 1 px a pixel: it
    // moves right to x 44, the nearest place where no column of it sinks more than
    // SCENERY_SINK below the ground (612 at its left edge) nor hangs in the air at its right.
    EXPECT_EQ(objects, (std::set<std::vector<int>>{{44, 612 + SCENERY_SINK, 29, 0},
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
        {"start 700\nline 400 700 grass\nscenery 40 HEN\nscenery 41 HEN\n",
         "t.txt:4: scenery at (41, 690) was refused: too close to another object or out of "
         "bounds"},
        {"start 700\nline 40 700 grass\nscenery 4 HEN -1\n",
         "t.txt:3: scenery at (4, -1) was refused: too close to another object or out of "
         "bounds"},
        {"start 99999999999\n", "t.txt:1: expected: start HEIGHT [KIND], with HEIGHT >= 0"},
    };
    for (const Case& c : cases) {
        Level lv;
        std::string err;
        // A fresh level and message for each text, so nothing carries over from the mistake
        // before. The whole message is compared, so a change of wording in the compiler has to be
        // made here too.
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
    // Column 602 directly follows the one at x 2404, so the terrain grows by one column without a
    // gap.
    lv.Plot(2408, 650, 9); // a kind without a name survives as a number
    std::ostringstream text;
    leveltext_dump(lv, manifest(), text);
    // The dump has to recognise an eased stretch and write it as one smooth line again, with its
    // original end point, rather than as many short lines.
    EXPECT_NE(text.str().find("smooth 1600 600 grass\n"), std::string::npos) << text.str();
    // The space after the name shows that a Y follows. The text gave none, so the dump writes the
    // height the barn was placed at.
    EXPECT_NE(text.str().find("scenery 1200 BARN "), std::string::npos) << text.str();

    Level back;
    ASSERT_TRUE(compile(text.str(), back, err)) << err << "\n" << text.str();
    // Terrain must come back exactly, column by column, while food and scenery are compared by
    // number only.
    EXPECT_EQ(back.heights, lv.heights);
    EXPECT_EQ(back.kinds, lv.kinds);
    ASSERT_EQ(back.food.size(), lv.food.size());
    EXPECT_EQ(scenery_of(back).size(), scenery_of(lv).size());
}

TEST(LevelText, PicturesStandByTheirSizeAndDumpBackWhereTheyWerePut) {
    const Manifest sized = sized_manifest();
    Level lv;
    std::string err;
    ASSERT_TRUE(compile("start 700\n"
                        "line 800 700 grass\n"
                        "line 1600 500 grass\n"
                        "scenery 400 BARN\n"
                        "scenery 300 ROCK 690\n"
                        "line 1604 700 grass\n" // a step 200 px down
                        "line 1800 700 grass\n"
                        "scenery 1590 BARN\n",
                        lv, err, sized))
        << err;
    std::set<std::vector<int>> objects;
    for (const SceneryPicture* o : scenery_of(lv))
        objects.insert({o->x, o->y, o->picture});
    // The top-left corner lies 32 px left of and 64 px above the anchor: a barn put at x 400
    // on flat ground spans 320..479 with its bottom row on the grass tips (y 690). One put at
    // the edge of the step would hang over it: it moves a column at a time onto the flat
    // below, to x 1686.
    const int barn = sized.byName.at("BARN"), rock = sized.byName.at("ROCK");
    // Worked out for the barn at 400: x is 400 - 80 + 32 = 352 and y is 690 - 148 + 64 = 606. The
    // barn at the step stops at 1686 because its left edge is then at 1606; one column earlier, at
    // 1682, the edge would be at 1602, still over the high column.
    EXPECT_EQ(objects, (std::set<std::vector<int>>{{400 - 80 + 32, 690 - 148 + 64, barn},
                                                   {300 - 29 + 32, 690 - 26 + 64, rock},
                                                   {1686 - 80 + 32, 690 - 148 + 64, barn}}));

    std::ostringstream text;
    leveltext_dump(lv, sized, text);
    // The dump undoes the anchor offset and writes the centre and the bottom row: 352 - 32 + 80 =
    // 400. The moved barn is written where it ended up, so compiling again leaves it there.
    EXPECT_NE(text.str().find("scenery 400 BARN 690\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("scenery 1686 BARN 690\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("scenery 300 ROCK 690\n"), std::string::npos) << text.str();
    Level back;
    ASSERT_TRUE(compile(text.str(), back, err, sized)) << err << "\n" << text.str();
    std::set<std::vector<int>> again;
    for (const SceneryPicture* o : scenery_of(back))
        again.insert({o->x, o->y, o->picture});
    // Equal anchors mean that placement is stable: a second pass through text moves nothing.
    EXPECT_EQ(again, objects);
}

// Where a landmark stands on ground of every shape: within the fringe's depth at every column
// and never hanging in the air, moved along to the nearest place where that holds, or left out.
TEST(LevelText, LandmarksStandWithinTheFringeOrMoveAlong) {
    Manifest m = sized_manifest();
    // A tree: a canopy 96 px wide over a trunk 16 px wide that alone reaches the bottom row.
    PictureShape tree;
    tree.w = 96;
    tree.h = 124;
    // One flag for each pixel, row by row, so the flag of (x, y) lies at y * w + x. The canopy
    // fills rows 0 to 59 and the trunk columns 40 to 55.
    tree.opaque.assign(size_t(tree.w * tree.h), false);
    for (int y = 0; y < tree.h; y++)
        for (int x = 0; x < tree.w; x++)
            tree.opaque[size_t(y * tree.w + x)] = y < 60 || (x >= 40 && x < 56);
    m.shapes[m.byName.at("APPLE_TREE")] = tree;
    // What counts is the rise below the part that reaches the ground. Under the barn's 160 px the
    // gentle slope rises 20 px (200 over 1600) and the long steep one 80 px (1400 over 2800), but
    // under the tree's 16 px trunk the steep one rises only 8.
    struct Case {
        const char* name;
        const char* ground;
        const char* picture;
        int x;
        int standsAt; // -1: left out
        // The exact message expected, or nullptr where the picture stays put and nothing may be
        // reported.
        const char* note;
    } cases[] = {
        {"on the flat it stands where it is put", "start 700\nline 2000 700 grass\n", "BARN", 1000,
         1000, nullptr},
        {"on a gentle slope it sinks into the hill where it is put",
         "start 700\nline 400 700 grass\nline 2000 500 grass\nline 2400 500 grass\n", "BARN", 1200,
         1200, nullptr},
        {"beside a steep bank a wide one moves onto the flat",
         "start 700\nline 1000 700 grass\nline 1400 500 grass\nline 3000 500 grass\n", "BARN", 1300,
         1424,
         "t.txt:5: note: BARN at x 1300 moved to x 1424, where the ground is level "
         "enough for it"},
        {"a tree's narrow trunk stands on a steep slope",
         "start 1400\nline 400 1400 grass\nline 3200 0 grass\n", "APPLE_TREE", 1800, 1800, nullptr},
        {"on a long steep slope a wide one is left out",
         "start 1400\nline 400 1400 grass\nline 3200 0 grass\n", "BARN", 1800, -1,
         "t.txt:4: note: BARN at x 1800 is left out: the ground within 240 px is too steep for "
         "it to stand on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string(c.ground) + "scenery " + std::to_string(c.x) + " " + c.picture + "\n";
        std::istringstream in(text);
        Level lv;
        std::string err;
        std::vector<std::string> notes;
        testing::internal::CaptureStdout();
        const bool ok = leveltext_compile(in, "t.txt", m, lv, err, &notes);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << err;
        // The whole list is compared, so a picture that stays where it was put must not cause a
        // note either.
        EXPECT_EQ(notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
        const std::list<SceneryPicture*> objects = scenery_of(lv);
        if (c.standsAt < 0) {
            EXPECT_TRUE(objects.empty());
            continue;
        }
        ASSERT_EQ(objects.size(), 1u);
        const PictureShape& shape = m.Shape(objects.front()->picture);
        // Turns the stored anchor back into the centre and the bottom row, the terms in which the
        // text and the gap check work.
        const int x = scenery_centre(shape, objects.front()->x);
        const int bottom = scenery_bottom(shape, objects.front()->y);
        EXPECT_EQ(x, c.standsAt);
        const StandingGap gap = scenery_standing_gap(lv, shape, x, bottom);
        EXPECT_LE(gap.sink, SCENERY_SINK);
        EXPECT_LE(gap.hang, SCENERY_FLOAT);
    }
}

TEST(LevelText, SkyKeepsBehindTheGroundSceneryAndToItsTimeOfDay) {
    const Manifest& m = shipped_manifest();
    if (m.shapes.empty())
        GTEST_SKIP() << "built without content (GRUBBO_CONTENT off)";
    std::string ground = "start 700\nline 800 700 grass\nsmooth 3000 500 grass\n"
                         "smooth 6000 760 grass\nline 8000 760 grass\n";
    const char* const names[] = {"BARN", "ROCK", "OAK_TREE", "HEN", "WINDMILL", "FENCE"};
    // One picture every 170 px, in turns of six, leaves the sky little room where it could be
    // hidden or get in front.
    for (int x = 300, n = 0; x < 7800; x += 170, n++)
        ground += "scenery " + std::to_string(x) + " " + names[n % 6] + "\n";
    for (const char* time : {"morning", "noon", "late", "dusk"}) {
        SCOPED_TRACE(time);
        Level lv;
        std::string err;
        ASSERT_TRUE(compile(ground + "# Sky and horizon\nsky " + time + "\n", lv, err, m)) << err;
        // The names of sky pictures end in their time of day in capitals, such as _NOON, so the
        // word from the sky command is brought into that form.
        std::string suffix = std::string("_") + time;
        for (char& c : suffix)
            c = char(toupper(c));
        std::set<std::vector<int>> sky;
        std::vector<const SceneryPicture*> pieces;
        for (const SceneryPicture* o : scenery_of(lv)) {
            if (!sky_picture(m, o->picture))
                continue;
            const std::string& name = m.byIndex.at(o->picture);
            // The size test comes first because the subtraction in the next line is unsigned and
            // would wrap for a name shorter than the suffix.
            const bool ownTime =
                name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            EXPECT_TRUE(name == "BIRDS" || ownTime) << name;
            sky.insert({o->x, o->y, o->picture});
            pieces.push_back(o);
        }
        // Also guards the checks below, which would pass without comparing anything if no sky were
        // made.
        EXPECT_GE(sky.size(), 15u) << "clouds, hills and birds over 8000 px";
        // Never over a nearer picture; apart from the other pieces of their layer.
        for (const SceneryOverlap& o : scenery_overlaps(lv, m))
            EXPECT_GE(sky_layer(m, o.over->picture), sky_layer(m, o.under->picture))
                << m.byIndex.at(o.over->picture) << " at " << o.over->x << " is drawn over "
                << m.byIndex.at(o.under->picture) << " at " << o.under->x;
        for (size_t i = 0; i < pieces.size(); i++)
            for (size_t j = i + 1; j < pieces.size(); j++) {
                // Picture rectangles: the top-left corner 32 px left of and 64 px above the anchor.
                const SceneryPicture &p = *pieces[i], &q = *pieces[j];
                const PictureShape &a = m.Shape(p.picture), &b = m.Shape(q.picture);
                // Pieces of different layers may cover each other, as a cloud before the sun; only
                // those of one layer must keep apart.
                if (sky_layer(m, p.picture) != sky_layer(m, q.picture))
                    continue;
                // All anchors have the same offset from their corners, so comparing anchors is
                // comparing corners. Rectangles that only share an edge do not count as meeting.
                EXPECT_FALSE(p.x < q.x + b.w && q.x < p.x + a.w && p.y < q.y + b.h &&
                             q.y < p.y + a.h)
                    << m.byIndex.at(p.picture) << " meets " << m.byIndex.at(q.picture);
            }
        // The same level always gets the same sky.
        Level again;
        // This text lacks the comment line of the first, which must make no difference to the sky.
        ASSERT_TRUE(compile(ground + "sky " + time + "\n", again, err, m)) << err;
        std::set<std::vector<int>> sky2;
        for (const SceneryPicture* o : scenery_of(again))
            if (sky_picture(m, o->picture))
                sky2.insert({o->x, o->y, o->picture});
        // Compared by position and picture, so any dependence on chance or on state left by the
        // first compile would show.
        EXPECT_EQ(sky2, sky);
    }
    const struct {
        const char* text;
        const char* error;
    } mistakes[] = {
        {"start 700\nline 40 700 grass\nsky teatime\n",
         "t.txt:3: no sky for the time of day teatime (morning, noon, late or dusk)"},
        {"start 700\nline 40 700 grass\nsky noon\nsky dusk\n",
         "t.txt:4: the level already has a sky"},
        {"start 700\nline 40 700 grass\nsky\n",
         "t.txt:3: expected: sky TIME, TIME one of morning, noon, late, dusk"},
    };
    for (const auto& c : mistakes) {
        Level lv;
        std::string err;
        EXPECT_FALSE(compile(c.text, lv, err, m)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

TEST(LevelText, SkyGivesWayWhereAFrameWouldGetManyPiecesFromOffTheScreen) {
    // Rolling land crossing the index's dividing lines, a picture on the ground every 300 px;
    // each time of day's sky on it, as the game loads the level file.
    const Manifest& m = shipped_manifest();
    if (m.shapes.empty())
        GTEST_SKIP() << "built without content (GRUBBO_CONTENT off)";
    std::string ground = "start 0\nline 40 0 grass\nsmooth 1200 700 grass\n";
    // Control points every 1200 px go round the heights 1100, 400 and 800, so the land keeps
    // crossing large height differences.
    for (int x = 2400, k = 0; x <= 14400; x += 1200, k++)
        ground += "smooth " + std::to_string(x) +
                  (k % 3 == 0   ? " 1100"
                   : k % 3 == 1 ? " 400"
                                : " 800") +
                  " grass\n";
    const char* const names[] = {"HEN", "ROCK", "OAK_TREE", "FENCE", "BUSH", "HAYBALE"};
    for (int x = 600, n = 0; x < 14200; x += 300, n++)
        ground += "scenery " + std::to_string(x) + " " + names[n % 6] + "\n";
    for (const char* time : {"morning", "noon", "late", "dusk"}) {
        SCOPED_TRACE(time);
        Level made;
        std::string err;
        ASSERT_TRUE(compile(ground + "sky " + time + "\n", made, err, m)) << err;
        const ScratchDir scratch("level-text");
        const std::string path = scratch.File("sky_walk.map");
        // Opened only after compile has closed its own capture, since two cannot be open together.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(made.Save(path.c_str()));
        Level lv;
        // The walk has to run on the reloaded level: loading builds the index anew, and its
        // divisions may differ from those of the level just made. The result is asserted only
        // after the capture is closed and the file removed, so a failed load leaves neither
        // behind.
        const bool loaded = lv.Load(path.c_str());
        testing::internal::GetCapturedStdout();
        remove(path.c_str());
        ASSERT_TRUE(loaded);
        const Crowding f = scenery_walk(lv, *lv.scenery);
        // worst is the highest count found at a camera position of the walk; the message gives
        // that position, so the crowded spot can be looked up.
        EXPECT_LE(f.worst, 8) << "camera " << f.worstX << ", " << f.worstY;
        size_t sky = 0;
        for (const SceneryPicture* o : scenery_of(lv))
            sky += sky_picture(m, o->picture);
        // Without this lower bound, a sky that gave way everywhere would meet the limit above.
        EXPECT_GE(sky, 40u) << "clouds, hills and birds over 14400 px";
    }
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
        // With columns of 4 px these limits mean 7500 to 10000 columns.
        EXPECT_GE(columns * COLUMN_WIDTH, 30000) << path;
        EXPECT_LE(columns * COLUMN_WIDTH, 40000) << path;
        // Both pigs start at (0, 0) and the first step moves them to x = 12: the pig stands on
        // the ground from the first frame, and the henchpig lands there after its hold.
        for (int c = 0; c <= 16 / COLUMN_WIDTH; c++)
            ASSERT_EQ(lv.heights[size_t(c)], 0) << path << " column " << c;
        // The last 400 px, which are 100 columns, must all have the height of the very last one.
        for (int c = columns - 400 / COLUMN_WIDTH; c < columns; c++)
            ASSERT_EQ(lv.heights[size_t(c)], lv.heights.back()) << path << " column " << c;
        for (int h : lv.heights) {
            ASSERT_GE(h, 0) << path;
            ASSERT_LE(h, 1500) << path;
        }
        EXPECT_GE(lv.food.size(), 50u) << path;
        for (const Food* a : lv.food)
            ASSERT_LT(int(a->x) / COLUMN_WIDTH, columns) << path;
        const std::list<SceneryPicture*> objects = scenery_of(lv);
        EXPECT_GE(objects.size(), 30u) << path;
        // Ground pictures stand on the grass by their size; the sky is behind them.
        const Manifest& m = shipped_manifest();
        // A failure and not a skip: the content is known to be built at this point, and without
        // sizes the standing checks below would measure 64 x 64 boxes.
        ASSERT_FALSE(m.shapes.empty()) << "cannot read the pictures of the shipped media";
        int sky = 0, suns = 0;
        for (const SceneryPicture* o : objects) {
            const PictureShape& s = m.Shape(o->picture);
            // Sky pieces hang in the air by design, so they are counted and leave the loop before
            // the standing checks.
            if (sky_picture(m, o->picture)) {
                sky++;
                suns += sky_layer(m, o->picture) == SKY_SUN;
                continue;
            }
            // No column of it further below the ground under it than the fringe's depth, and
            // its bottom row nowhere hanging above the tips of the blades.
            const int x = scenery_centre(s, o->x);
            // The same measure the landmark test uses, taken from the stored anchor, so it also
            // covers pictures whose Y was written by hand.
            const StandingGap gap = scenery_standing_gap(lv, s, x, scenery_bottom(s, o->y));
            EXPECT_LE(gap.sink, SCENERY_SINK)
                << path << " x " << x << " " << m.byIndex.at(o->picture);
            EXPECT_LE(gap.hang, SCENERY_FLOAT)
                << path << " x " << x << " " << m.byIndex.at(o->picture);
        }
        EXPECT_GE(sky, 40) << path;
        EXPECT_EQ(suns, 1) << path << ": the sun of the opening view";
        for (const SceneryOverlap& o : scenery_overlaps(lv, m))
            EXPECT_GE(sky_layer(m, o.over->picture), sky_layer(m, o.under->picture))
                << path << ": " << m.byIndex.at(o.over->picture) << " is drawn over "
                << m.byIndex.at(o.under->picture) << " at x " << o.under->x;

        std::ostringstream text;
        // The dump uses the shipped sizes, and so must the compile below; with other sizes the
        // same anchors would be read as other places.
        leveltext_dump(lv, m, text);
        Level back;
        std::string err;
        ASSERT_TRUE(compile(text.str(), back, err, m)) << path << ": " << err;
        EXPECT_EQ(back.heights, lv.heights) << path;
        EXPECT_EQ(back.kinds, lv.kinds) << path;
        EXPECT_EQ(back.food.size(), lv.food.size()) << path;
        // Sky pieces are part of this count, so they too must survive the dump and must not be
        // refused for standing too close.
        EXPECT_EQ(scenery_of(back).size(), objects.size()) << path;
    }
}

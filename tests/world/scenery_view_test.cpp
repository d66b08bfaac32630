// The scenery a frame asks for, on the shipped levels: every picture that reaches the screen is
// among it, a screen-sized query brings little beyond what stands in view, and a level of any
// length keeps all its scenery through a save and a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Crowding.h"
#include "shipped_content.h"
#include "scratch_dir.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

constexpr int VIEW_W = CROWDING_VIEW_W, VIEW_H = CROWDING_VIEW_H;

// The shipped pictures as the game's datafile, without textures (no display here).
class ShippedPictures {
  public:
    // The global data is remembered first and replaced only if the file loads, so without media it
    // stays as it was.
    ShippedPictures()
        : saved(data),
          media(load_datafile((std::string(GRUBBO_RUN_DIR) + "/media/grubbo.dat").c_str())) {
        if (media)
            data = media;
    }
    // Puts data back before unloading, so that it does not point at freed pictures, not even for a
    // moment.
    ~ShippedPictures() {
        data = saved;
        if (media)
            unload_datafile(media);
    }
    bool loaded() const { return media != nullptr; }

  private:
    DATAFILE* saved;
    DATAFILE* media;
};

// The pointers belong to the level's index, so lv must outlive the result.
std::vector<SceneryPicture*> all_scenery(const Level& lv) {
    std::list<SceneryPicture*> all;
    lv.scenery->CollectAll(&all);
    return {all.begin(), all.end()};
}

// Calls look(camX, camY) for camera positions all over the level: every 16 px across, from a
// screen above the highest ground to below the lowest.
template <typename Look> void sweep(const Level& lv, Look look) {
    // Needs at least one column: with no heights both iterators are the end and may not be read. y
    // grows downwards, so lo is the highest ground.
    const auto [lo, hi] = std::minmax_element(lv.heights.begin(), lv.heights.end());
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    // Starts half a screen left of the level and ends with the camera at its right end, so both
    // ends are seen partly outside. Downwards the step is 40 px.
    for (int camX = -VIEW_W / 2; camX <= width; camX += 16)
        for (int camY = *lo - VIEW_H - 100; camY <= *hi + 100; camY += 40)
            look(camX, camY);
}

class SceneryView : public testing::Test {
  protected:
    // Skipping here keeps the test body from running. The pictures are loaded with the fixture,
    // anew for each test, and given back when it ends.
    void SetUp() override {
        if (!pictures.loaded())
            GTEST_SKIP() << "this build has no media";
    }
    ShippedPictures pictures;
};

TEST_F(SceneryView, EveryPictureThatReachesTheScreenIsAskedFor) {
    const int levels = for_each_shipped_level([](int, Level& lv) {
        const std::vector<Covered> all = scenery_pictures(lv);
        int misses = 0;
        sweep(lv, [&](int camX, int camY) {
            std::list<SceneryPicture*> got;
            // Asks through the level, as opposed to the bare screen rectangle that the later tests
            // give the index: a picture may reach the screen while its own position is off it.
            lv.SceneryInView(&got, camX, camY, VIEW_W, VIEW_H);
            // misses is counted up only when a picture shows and is absent from the result. The
            // first five are described, and the check after the sweep fails on the full count.
            for (const Covered& c : all)
                if (c.Shows(camX, camY, VIEW_W, VIEW_H) &&
                    std::find(got.begin(), got.end(), c.o) == got.end() && misses++ < 5)
                    ADD_FAILURE() << "camera " << camX << ", " << camY << ": picture "
                                  << c.o->picture << " at " << c.o->x << ", " << c.o->y
                                  << " shows but was not asked for";
        });
        EXPECT_EQ(misses, 0);
    });
    // Without levels the loop has checked nothing, and the test must say so instead of passing.
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

// The leaf of the index that holds each object.
void leaves_of(const SceneryIndex* q, std::map<const SceneryPicture*, const SceneryIndex*>* out) {
    // A node without children is a leaf. The map holds pointers into the index and is valid only
    // until the index next changes.
    if (!q->lowChild) {
        for (const SceneryPicture* o : q->objects)
            (*out)[o] = q;
        return;
    }
    leaves_of(q->lowChild, out);
    leaves_of(q->highChild, out);
}

TEST_F(SceneryView, AScreenSizedQueryBringsOnlyTheLeavesTheScreenReaches) {
    // Whole leaves of up to three: what comes beyond the objects standing in view comes from
    // the leaves that cross an edge of the screen, never from the rest of the level.
    const int levels = for_each_shipped_level([](int n, Level& lv) {
        const std::vector<SceneryPicture*> all = all_scenery(lv);
        std::map<const SceneryPicture*, const SceneryIndex*> leaf;
        leaves_of(lv.scenery, &leaf);
        int worst = 0, wrong = 0;
        long views = 0, returned = 0;
        sweep(lv, [&](int camX, int camY) {
            std::list<SceneryPicture*> got;
            lv.scenery->GetObjects(&got, camX, camY, camX + VIEW_W, camY + VIEW_H);
            for (const SceneryPicture* o : got) {
                // The map was filled from the same index that answered the query, so the lookup
                // finds an entry for each piece.
                const SceneryIndex* l = leaf[o];
                // Overlap with the edges included: a leaf that only touches the screen may be
                // returned.
                if (!(l->left <= camX + VIEW_W && camX <= l->right && l->top <= camY + VIEW_H &&
                      camY <= l->bottom) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "camera " << camX << ", " << camY << ": object at " << o->x
                                  << ", " << o->y << " comes from a leaf the screen misses";
            }
            const int inView =
                int(std::count_if(all.begin(), all.end(), [&](const SceneryPicture* o) {
                    return crowding_in_view(o, camX, camY);
                }));
            // What the query brought beyond the pieces in view, kept for the worst camera. It is
            // only printed here; the limit is enforced by the next test, for cameras along the
            // ground.
            worst = std::max(worst, int(got.size()) - inView);
            views++;
            returned += long(got.size());
        });
        EXPECT_EQ(wrong, 0);
        printf("level %d: %zu objects; a screen-sized query returns %.1f on average, at most %d "
               "beyond what stands in view\n",
               n, all.size(), double(returned) / double(views), worst);
    });
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

TEST_F(SceneryView, AlongTheGroundAScreenSizedQueryBringsAtMostEightBeyondTheView) {
    // Whole leaves of three that cross the screen's edges bring pieces from off screen; the
    // levels' scenery is laid out so that no frame of a run pays for many of them.
    constexpr long most_beyond = 8;
    const int levels = for_each_shipped_level([&](int n, Level& lv) {
        std::map<const SceneryPicture*, const SceneryIndex*> leaf;
        leaves_of(lv.scenery, &leaf);
        // Follows the ground instead of sweeping the whole level, and keeps the worst camera with
        // the pieces that were too many there.
        const Crowding f = scenery_walk(lv, *lv.scenery);
        // Leaves the lambda for this level if there was no view, which also guards the divisions
        // below.
        ASSERT_GT(f.views, 0);
        printf("level %d: %zu objects; along the ground a screen-sized query returns %.2f on "
               "average, %.2f anchored in view, at most %ld beyond them\n",
               n, leaf.size(), double(f.returned) / double(f.views),
               double(f.anchored) / double(f.views), f.worst);
        if (f.worst > most_beyond) {
            std::string beyond;
            // Lists each surplus piece with the edges of its leaf, which shows what scenery would
            // have to move to bring the count down.
            for (const SceneryPicture* o : f.beyond) {
                const SceneryIndex* l = leaf[o];
                beyond += "\n  picture " + std::to_string(o->picture) + " at " +
                          std::to_string(o->x) + ", " + std::to_string(o->y) + " in the leaf " +
                          std::to_string(l->left) + ".." + std::to_string(l->right) + " x " +
                          std::to_string(l->top) + ".." + std::to_string(l->bottom);
            }
            ADD_FAILURE() << "camera " << f.worstX << ", " << f.worstY << ": " << f.worst
                          << " objects beyond the view (at most " << most_beyond << ")" << beyond;
        }
    });
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

TEST_F(SceneryView, ALevelTenTimesAsLongKeepsAllItsScenery) {
    Level one;
    if (!load_shipped_level(0, one))
        GTEST_SKIP() << "no shipped levels in this build";
    const std::vector<SceneryPicture*> pieces = all_scenery(one);
    const int width = int(one.heights.size()) * COLUMN_WIDTH;
    // With a width of 20000 px, for example, ten copies reach 200000, twice the far edge an index
    // starts with.
    ASSERT_GT(width * 10, 100000) << "the long level must reach past where the index once ended";

    Level longer;
    longer.Reset();
    testing::internal::CaptureStdout();
    for (int k = 0; k < 10; k++) {
        // Each copy is shifted by whole level widths, so its first column follows directly on the
        // last one of the copy before.
        for (size_t i = 0; i < one.heights.size(); i++)
            longer.Plot(k * width + int(i) * COLUMN_WIDTH, one.heights[i], one.kinds[i]);
        for (const SceneryPicture* o : pieces)
            longer.AddScenery(o->x + k * width, o->y, o->picture);
    }
    // A refused piece is reported on stdout, so an empty capture means that every piece was taken,
    // also those past 100000.
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused, "");
    const ScratchDir scratch("scenery-view");
    const std::string path = scratch.File("ten_times.map");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(longer.Save(path.c_str()));
    Level back;
    ASSERT_TRUE(back.Load(path.c_str()));
    testing::internal::GetCapturedStdout();
    const std::vector<SceneryPicture*> got = all_scenery(back);
    EXPECT_EQ(got.size(), 10 * pieces.size());
    const auto farthest =
        std::max_element(got.begin(), got.end(), [](auto* a, auto* b) { return a->x < b->x; });
    ASSERT_NE(farthest, got.end());
    // Only pieces of the tenth copy stand beyond nine widths, so this shows that the far end came
    // through the save and the load, not just the right number of pieces.
    EXPECT_GT((*farthest)->x, 9 * width);
    remove(path.c_str());
}

TEST_F(SceneryView, ShippedLevelsSaveBackToTheSameBytes) {
    const ScratchDir scratch("scenery-view");
    const int levels = for_each_shipped_level([&scratch](int n, Level& lv) {
        const std::string path = scratch.File("resaved.map");
        testing::internal::CaptureStdout();
        // The result is kept and tested after the capture has ended, because a failed ASSERT
        // returns at once and would leave stdout captured.
        const bool saved = lv.Save(path.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved);
        auto bytes = [](const std::string& p) {
            FILE* f = fopen(p.c_str(), "rb");
            std::vector<unsigned char> b;
            // c is an int because fgetc returns EOF outside the range of a byte; in a char, a byte
            // of 0xFF could pass for the end of the file.
            for (int c; f && (c = fgetc(f)) != EOF;)
                b.push_back((unsigned char)c);
            if (f)
                fclose(f);
            return b;
        };
        // The whole files must agree, so the order in which scenery is written matters here,
        // unlike in a comparison of sets.
        EXPECT_TRUE(bytes(path) == bytes(shipped_level_path(n))) << "level " << n;
        remove(path.c_str());
    });
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

} // namespace

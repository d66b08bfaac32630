// The sky's bookkeeping against the slow way it stands for: the crowding kept up to date as
// pieces come and go is the crowding counted afresh, and the drawing order read off the
// level's index is the order of the index the game rebuilds from the saved level.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Crowding.h"
#include "Sky.h"
#include "world/Level.h"
#include "world/SceneryIndex.h"
#include "world/SceneryPicture.h"

namespace {

struct Rng {
    uint32_t s;
    int Range(int lo, int hi) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return lo + int(s % uint32_t(hi - lo + 1));
    }
};

// Rolling ground (the level owns its pieces, and releases them) `width` px long, with pieces where
// a sky and ground scenery would stand: some in clusters, so leaves divide deep and fold back when
// they go.
void make_level(Level& lv, int width, Rng& rng) {
    lv.Reset();
    for (int x = 0; x < width; x += COLUMN_WIDTH)
        lv.Plot(x, 900 + (x / 37) % 160 - (x / 901) % 220, GROUND_GRASS);
    for (int x = 100; x < width; x += rng.Range(40, 420)) {
        const int y = lv.HeightUnder(float(x)) - rng.Range(0, 500);
        lv.AddScenery(x, std::max(0, y), 1);
        for (int k = rng.Range(0, 3); k > 0; k--)
            lv.AddScenery(x + rng.Range(-30, 30), std::max(0, y + rng.Range(-30, 30)), 2);
    }
}

std::vector<SceneryPicture*> pieces(const Level& lv) {
    std::list<SceneryPicture*> all;
    lv.scenery->CollectAll(&all);
    return {all.begin(), all.end()};
}

void expect_same(const Crowding& kept, const Crowding& afresh) {
    EXPECT_EQ(kept.worst, afresh.worst);
    EXPECT_EQ(kept.frames, afresh.frames);
    EXPECT_EQ(kept.worstX, afresh.worstX);
    EXPECT_EQ(kept.worstY, afresh.worstY);
    EXPECT_EQ(kept.beyond, afresh.beyond);
}

} // namespace

TEST(SkyBookkeeping, TheKeptCrowdingIsTheOneCountedAfresh) {
    struct Case {
        const char* what;
        int width, changes;
        uint32_t seed;
    } cases[] = {
        {"a level of the usual length", 36000, 300, 7},
        {"another run of the same", 36000, 300, 1234567},
        {"a level the index widens for", 230000, 40, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rng rng{c.seed};
        Level lv;
        make_level(lv, c.width, rng);
        CrowdingMap kept(lv);
        expect_same(kept.Now(true, lv.scenery), scenery_crowding(lv));
        for (int n = 0; n < c.changes && !HasFailure(); n++) {
            SCOPED_TRACE("after change " + std::to_string(n));
            std::vector<SceneryPicture*> all = pieces(lv);
            if (rng.Range(0, 1) == 0 && !all.empty()) {
                SceneryPicture* gone = all[size_t(rng.Range(0, int(all.size()) - 1))];
                lv.scenery->Remove(gone);
                kept.Remove(gone);
                delete gone;
            } else {
                const int x = rng.Range(0, c.width - 1);
                auto* o = new SceneryPicture(
                    x, std::max(0, lv.HeightUnder(float(x)) - rng.Range(0, 500)), 3, 0);
                if (lv.scenery->TryInsert(o, true))
                    kept.Add(o);
                else
                    delete o;
            }
            expect_same(kept.Now(true, lv.scenery), scenery_crowding(lv));
        }
    }
}

TEST(SkyBookkeeping, DrawingOrderIsTheRebuiltIndexs) {
    Rng rng{4242};
    Level lv;
    make_level(lv, 36000, rng);
    // Pieces taken out and put back: the level's index keeps divisions the rebuilt one has not.
    std::vector<SceneryPicture*> all = pieces(lv);
    for (size_t i = 0; i < all.size(); i += 3) {
        lv.scenery->Remove(all[i]);
        if (i % 2 == 0)
            lv.scenery->TryInsert(all[i], false);
        else
            delete all[i];
    }
    all = pieces(lv);
    const std::map<const SceneryPicture*, int> rank = scenery_draw_order(lv);
    ASSERT_EQ(rank.size(), all.size());
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size() && j < i + 40; j++) {
            SCOPED_TRACE("pieces at x " + std::to_string(all[i]->x) + " and " +
                         std::to_string(all[j]->x));
            ASSERT_EQ(scenery_drawn_before(*lv.scenery, all[i], all[j]),
                      rank.at(all[i]) < rank.at(all[j]));
            ASSERT_EQ(scenery_drawn_before(*lv.scenery, all[j], all[i]),
                      rank.at(all[j]) < rank.at(all[i]));
        }
}

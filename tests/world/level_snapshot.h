// Everything a level file can carry, gathered for comparing two levels in tests.
#pragma once

#include <list>
#include <set>
#include <vector>

#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

// Food keeps its list order, while scenery is a set, so the order in which the index yields
// objects does not matter. hasRoot tells a level without an index from one whose index is empty.
struct Snapshot {
    std::vector<int> heights, kinds;
    std::vector<std::vector<float>> food;
    std::set<std::vector<int>> scenery;
    bool hasRoot;
    bool operator==(const Snapshot& o) const {
        return heights == o.heights && kinds == o.kinds && food == o.food && scenery == o.scenery &&
               hasRoot == o.hasRoot;
    }
};

// Copies values, not pointers, so a snapshot stays valid after the level changes or is destroyed.
// The moving and homing states of food are left out.
inline Snapshot snapshot(const Level& lv) {
    Snapshot s{lv.heights, lv.kinds, {}, {}, lv.scenery != nullptr};
    for (const Food* a : lv.food)
        s.food.push_back({a->x, a->y, float(a->kind), float(a->collectable)});
    if (lv.scenery) {
        std::list<SceneryPicture*> all;
        lv.scenery->CollectAll(&all);
        for (const SceneryPicture* o : all)
            s.scenery.insert({o->x, o->y, o->picture, o->flag});
    }
    return s;
}

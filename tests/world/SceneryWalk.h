// What a screen-sized query of the scenery index hands the frames of a run along the ground.
// Include after <gtest/gtest.h>.
#pragma once

#include <algorithm>
#include <list>
#include <vector>

#include "world/Level.h"
#include "world/Object.h"
#include "world/QuadMap.h"

constexpr int WALK_VIEW_W = 800, WALK_VIEW_H = 600; // the window's screen

inline bool anchored_in_walk_view(const Object* o, int camX, int camY) {
    return o->x >= camX && o->x <= camX + WALK_VIEW_W && o->y >= camY && o->y <= camY + WALK_VIEW_H;
}

struct WalkFigures {
    long views = 0, returned = 0, anchored = 0;
    long worst = -1;             // the most objects a frame gets beyond those anchored in view
    int worstX = 0, worstY = 0;  // that frame's camera
    std::list<Object*> worstGot; // and what it got
};

// The camera walking the level as it follows the pig along the ground: every 16 px, the ground
// under the middle of the screen two thirds of the way down; each frame asks the index for the
// screen.
inline WalkFigures walk_along_the_ground(const Level& lv) {
    WalkFigures f;
    if (!lv.scenery || lv.heights.empty())
        return f;
    std::list<Object*> listed;
    lv.scenery->CollectAll(&listed);
    const std::vector<Object*> all(listed.begin(), listed.end());
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    for (int camX = 0; camX + WALK_VIEW_W <= std::max(width, WALK_VIEW_W); camX += 16) {
        const size_t mid =
            std::min(lv.heights.size() - 1, size_t(camX + WALK_VIEW_W / 2) / COLUMN_WIDTH);
        const int camY = lv.heights[mid] - 2 * WALK_VIEW_H / 3;
        std::list<Object*> got;
        lv.scenery->GetObjects(&got, camX, camY, camX + WALK_VIEW_W, camY + WALK_VIEW_H);
        const long inView = long(std::count_if(all.begin(), all.end(), [&](const Object* o) {
            return anchored_in_walk_view(o, camX, camY);
        }));
        f.views++;
        f.returned += long(got.size());
        f.anchored += inView;
        if (long(got.size()) - inView > f.worst) {
            f.worst = long(got.size()) - inView;
            f.worstX = camX;
            f.worstY = camY;
            f.worstGot = got;
        }
    }
    return f;
}

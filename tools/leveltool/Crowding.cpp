#include "Crowding.h"

#include <algorithm>
#include <climits>
#include <list>
#include <utility>

#include "world/Level.h"
#include "world/Object.h"
#include "world/QuadMap.h"

Crowding scenery_crowding(const Level& lv, const Object* without) {
    Crowding c;
    if (!lv.scenery || lv.heights.empty())
        return c;
    std::list<Object*> all;
    lv.scenery->CollectAll(&all);
    all.remove(const_cast<Object*>(without));
    QuadMap index(SCENERY_EXTENT, SCENERY_EXTENT, 0, 0, SCENERY_LEAF);
    index.grows = true;
    for (Object* o : all)
        index.TryInsert(o, true);
    std::vector<std::pair<int, int>> anchors; // by x, to count those in view
    for (const Object* o : all)
        anchors.push_back({o->x, o->y});
    std::sort(anchors.begin(), anchors.end());
    const auto in_view = [](int x, int y, int camX, int camY) {
        return x >= camX && x <= camX + CROWDING_VIEW_W && y >= camY && y <= camY + CROWDING_VIEW_H;
    };
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    for (int camX = 0; camX + CROWDING_VIEW_W <= std::max(width, CROWDING_VIEW_W); camX += 16) {
        const int camY =
            lv.HeightUnder(float(camX + CROWDING_VIEW_W / 2)) - 2 * CROWDING_VIEW_H / 3;
        std::list<Object*> got;
        index.GetObjects(&got, camX, camY, camX + CROWDING_VIEW_W, camY + CROWDING_VIEW_H);
        long inView = 0;
        for (auto a =
                 std::lower_bound(anchors.begin(), anchors.end(), std::make_pair(camX, INT_MIN));
             a != anchors.end() && a->first <= camX + CROWDING_VIEW_W; ++a)
            inView += in_view(a->first, a->second, camX, camY);
        const long beyond = long(got.size()) - inView;
        if (beyond == c.worst)
            c.frames++;
        if (beyond <= c.worst)
            continue;
        c.worst = beyond;
        c.frames = 1;
        c.beyond.clear();
        for (Object* o : got)
            if (!in_view(o->x, o->y, camX, camY))
                c.beyond.push_back(o);
    }
    return c;
}

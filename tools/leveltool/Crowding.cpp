#include "Crowding.h"

#include <algorithm>
#include <list>

#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

bool crowding_in_view(const SceneryPicture* o, int camX, int camY) {
    return o->x >= camX && o->x <= camX + CROWDING_VIEW_W && o->y >= camY &&
           o->y <= camY + CROWDING_VIEW_H;
}

Crowding scenery_walk(const Level& lv, SceneryIndex& index,
                      const std::function<void(int camX, int camY)>& look) {
    Crowding c;
    if (lv.heights.empty())
        return c;
    std::list<SceneryPicture*> all;
    index.CollectAll(&all);
    std::vector<const SceneryPicture*> byX(all.begin(), all.end()); // to count those in view
    std::sort(byX.begin(), byX.end(),
              [](const SceneryPicture* a, const SceneryPicture* b) { return a->x < b->x; });
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    for (int camX = 0; camX + CROWDING_VIEW_W <= std::max(width, CROWDING_VIEW_W); camX += 16) {
        const int camY =
            lv.HeightUnder(float(camX + CROWDING_VIEW_W / 2)) - 2 * CROWDING_VIEW_H / 3;
        if (look)
            look(camX, camY);
        std::list<SceneryPicture*> got;
        index.GetObjects(&got, camX, camY, camX + CROWDING_VIEW_W, camY + CROWDING_VIEW_H);
        long inView = 0;
        for (auto o = std::partition_point(byX.begin(), byX.end(),
                                           [&](const SceneryPicture* p) { return p->x < camX; });
             o != byX.end() && (*o)->x <= camX + CROWDING_VIEW_W; ++o)
            inView += crowding_in_view(*o, camX, camY);
        c.views++;
        c.returned += long(got.size());
        c.anchored += inView;
        const long beyond = long(got.size()) - inView;
        if (beyond == c.worst)
            c.frames++;
        if (beyond <= c.worst)
            continue;
        c.worst = beyond;
        c.frames = 1;
        c.worstX = camX;
        c.worstY = camY;
        c.beyond.clear();
        for (SceneryPicture* o : got)
            if (!crowding_in_view(o, camX, camY))
                c.beyond.push_back(o);
    }
    return c;
}

Crowding scenery_crowding(const Level& lv, const SceneryPicture* without) {
    if (!lv.scenery)
        return Crowding();
    std::list<SceneryPicture*> all;
    lv.scenery->CollectAll(&all);
    all.remove(const_cast<SceneryPicture*>(without));
    SceneryIndex index(SCENERY_EXTENT, SCENERY_EXTENT, 0, 0, SCENERY_LEAF);
    index.grows = true;
    for (SceneryPicture* o : all)
        index.TryInsert(o, true);
    return scenery_walk(lv, index);
}

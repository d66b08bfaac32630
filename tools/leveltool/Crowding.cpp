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

bool scenery_drawn_before(const SceneryIndex& index, const SceneryPicture* a,
                          const SceneryPicture* b) {
    const SceneryIndex* q = &index;
    while (q->lowChild) {
        const bool highA = q->OnHighSide(a->x, a->y), highB = q->OnHighSide(b->x, b->y);
        if (highA != highB)
            return highA;
        q = highA ? q->highChild : q->lowChild;
    }
    for (const SceneryPicture* o : q->objects) {
        if (o == a)
            return true;
        if (o == b)
            return false;
    }
    return false;
}

namespace {

constexpr int FRAME_STEP = 16; // px between the cameras of the run, as scenery_walk has them

int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The side a growing root of the game's index reaches to take anchors up to `most`.
int64_t grown_side(int64_t start, int64_t most) {
    int64_t side = std::max<int64_t>(start, 1);
    while (side < most)
        side *= 2;
    return std::min<int64_t>(side, INT32_MAX);
}

// Up to `limit` of the objects under a node.
int count_up_to(const SceneryIndex* q, int limit) {
    if (!q->lowChild)
        return int(q->objects.size());
    const int high = count_up_to(q->highChild, limit);
    return high >= limit ? high : high + count_up_to(q->lowChild, limit - high);
}

} // namespace

// A node of the index, with how the walk from the root got there: an edge that is a dividing
// line (the walk went to the high side across it, or the low side) is reached only by a screen
// that crosses it strictly, and the screen is cut at it (SceneryIndex::GetObjects).
struct CrowdingMap::Node {
    SceneryIndex* q = nullptr;
    bool leftLine = false, rightLine = false, topLine = false, bottomLine = false;

    // How many objects a screen's query gets from under this node.
    int Count(int x1, int y1, int x2, int y2) const {
        const bool reached = (leftLine ? x2 > q->left : x2 >= q->left) &&
                             (rightLine ? x1 < q->right : x1 <= q->right) &&
                             (topLine ? y2 > q->top : y2 >= q->top) &&
                             (bottomLine ? y1 < q->bottom : y1 <= q->bottom);
        if (!reached)
            return 0;
        if (!q->lowChild)
            return int(q->objects.size());
        return q->CountObjects(
            leftLine ? std::max(x1, q->left) : x1, topLine ? std::max(y1, q->top) : y1,
            rightLine ? std::min(x2, q->right) : x2, bottomLine ? std::min(y2, q->bottom) : y2);
    }
};

CrowdingMap::CrowdingMap(const Level& lv) : lv(lv) {
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    if (!lv.heights.empty())
        for (int camX = 0; camX + CROWDING_VIEW_W <= std::max(width, CROWDING_VIEW_W);
             camX += FRAME_STEP)
            camY.push_back(lv.HeightUnder(float(camX + CROWDING_VIEW_W / 2)) -
                           2 * CROWDING_VIEW_H / 3);
    past.assign(camY.size(), 0);
    std::list<SceneryPicture*> all;
    if (lv.scenery)
        lv.scenery->CollectAll(&all);
    for (SceneryPicture* o : all) {
        xs.insert(o->x);
        ys.insert(o->y);
        byX.emplace(o->x, o);
    }
    Rebuild();
}

CrowdingMap::~CrowdingMap() = default;

// The index afresh from the level's pieces, in the order the level hands them out, as
// scenery_crowding builds it, and every frame counted again.
void CrowdingMap::Rebuild() {
    index = std::make_unique<SceneryIndex>(SCENERY_EXTENT, SCENERY_EXTENT, 0, 0, SCENERY_LEAF);
    index->grows = true;
    std::list<SceneryPicture*> all;
    if (lv.scenery)
        lv.scenery->CollectAll(&all);
    for (SceneryPicture* o : all)
        index->TryInsert(o, true);
    hist.assign(size_t(-HIST_LOW) + 64, 0);
    for (size_t f = 0; f < camY.size(); f++) {
        const int camX = int(f) * FRAME_STEP;
        const long v =
            index->CountObjects(camX, camY[f], camX + CROWDING_VIEW_W, camY[f] + CROWDING_VIEW_H) -
            InView(int(f));
        past[f] = HIST_LOW; // counted once Set has it
        hist[0]++;
        Set(int(f), v);
    }
}

long CrowdingMap::InView(int f) const {
    const int camX = f * FRAME_STEP;
    long n = 0;
    for (auto o = byX.lower_bound(camX); o != byX.end() && o->first <= camX + CROWDING_VIEW_W; ++o)
        n += crowding_in_view(o->second, camX, camY[size_t(f)]);
    return n;
}

void CrowdingMap::Set(int f, long v) {
    v = std::max(v, HIST_LOW); // a screen cannot miss more in view than a few on the lines
    hist[size_t(past[size_t(f)] - HIST_LOW)]--;
    past[size_t(f)] = v;
    if (size_t(v - HIST_LOW) >= hist.size())
        hist.resize(size_t(v - HIST_LOW) * 2, 0);
    hist[size_t(v - HIST_LOW)]++;
}

void CrowdingMap::Add(SceneryPicture* o) {
    Change(o, true);
}

void CrowdingMap::Remove(SceneryPicture* o) {
    Change(o, false);
}

void CrowdingMap::Change(SceneryPicture* o, bool add) {
    if (add) {
        xs.insert(o->x);
        ys.insert(o->y);
        byX.emplace(o->x, o);
    } else {
        xs.erase(xs.find(o->x));
        ys.erase(ys.find(o->y));
        for (auto e = byX.lower_bound(o->x); e != byX.end() && e->first == o->x; ++e)
            if (e->second == o) {
                byX.erase(e);
                break;
            }
    }
    // Where the game's index would have another extent (a piece beyond it, or the last one
    // that needed it gone), it is built again: rare, as the ground's own pieces span the level.
    const int64_t wantRight = grown_side(SCENERY_EXTENT, xs.empty() ? 0 : *xs.rbegin());
    const int64_t wantBottom = grown_side(SCENERY_EXTENT, ys.empty() ? 0 : *ys.rbegin());
    if (o->x < index->left || o->y < index->top || wantRight != index->right ||
        wantBottom != index->bottom) {
        Rebuild();
        return;
    }
    // The walk to the object's leaf; a removal folds back every node left with no more than a
    // leaf's worth, as the index built afresh would not have divided it.
    std::vector<Node> path{Node{index.get()}};
    while (path.back().q->lowChild) {
        Node next = path.back();
        const bool high = next.q->OnHighSide(o->x, o->y);
        const bool across = next.q->SplitsVertically();
        next.q = high ? next.q->highChild : next.q->lowChild;
        (across ? (high ? next.leftLine : next.rightLine)
                : (high ? next.topLine : next.bottomLine)) = true;
        path.push_back(next);
    }
    size_t changed = path.size() - 1;
    if (!add)
        while (changed > 0 &&
               count_up_to(path[changed - 1].q, SCENERY_LEAF + 2) - 1 <= SCENERY_LEAF)
            changed--;
    const Node node = path[changed];
    const int first = std::max(0, -floor_div(-(node.q->left - CROWDING_VIEW_W), FRAME_STEP));
    const int last = std::min(int(camY.size()) - 1, floor_div(node.q->right, FRAME_STEP));
    std::vector<int>& before = scratch;
    before.clear();
    for (int f = first; f <= last; f++) {
        const int camX = f * FRAME_STEP;
        before.push_back(node.Count(camX, camY[size_t(f)], camX + CROWDING_VIEW_W,
                                    camY[size_t(f)] + CROWDING_VIEW_H));
    }
    if (add) {
        // Straight into its leaf: the level's own index has already refused a piece too close
        // to another, and from the root the walk would end there.
        path.back().q->TryInsert(o, false);
    } else {
        SceneryIndex* leaf = path.back().q;
        leaf->objects.remove(o);
        if (node.q != leaf) {
            std::list<SceneryPicture*> kept;
            node.q->CollectAll(&kept);
            delete node.q->lowChild;
            delete node.q->highChild;
            node.q->lowChild = node.q->highChild = nullptr;
            node.q->objects = kept;
        }
    }
    for (int f = first; f <= last; f++) {
        const int camX = f * FRAME_STEP, y = camY[size_t(f)];
        const int after = node.Count(camX, y, camX + CROWDING_VIEW_W, y + CROWDING_VIEW_H);
        const long inView = crowding_in_view(o, camX, y) ? 1 : 0;
        const long change = after - before[size_t(f - first)] - (add ? inView : -inView);
        if (change != 0)
            Set(f, past[size_t(f)] + change);
    }
}

Crowding CrowdingMap::Now(bool details, const SceneryIndex* order) const {
    Crowding c;
    c.views = long(camY.size());
    if (camY.empty())
        return c;
    // As scenery_walk counts: the worst starts at -1, and only a frame above it is recorded.
    long most = long(hist.size()) - 1 + HIST_LOW;
    while (hist[size_t(most - HIST_LOW)] == 0)
        most--;
    c.worst = std::max(-1L, most);
    c.frames = hist[size_t(c.worst - HIST_LOW)];
    if (!details || most <= -1)
        return c;
    const int f = int(std::find(past.begin(), past.end(), most) - past.begin());
    c.worstX = f * FRAME_STEP;
    c.worstY = camY[size_t(f)];
    std::list<SceneryPicture*> got;
    index->GetObjects(&got, c.worstX, c.worstY, c.worstX + CROWDING_VIEW_W,
                      c.worstY + CROWDING_VIEW_H);
    for (SceneryPicture* o : got)
        if (!crowding_in_view(o, c.worstX, c.worstY))
            c.beyond.push_back(o);
    if (order)
        std::sort(c.beyond.begin(), c.beyond.end(),
                  [order](const SceneryPicture* a, const SceneryPicture* b) {
                      return scenery_drawn_before(*order, a, b);
                  });
    return c;
}

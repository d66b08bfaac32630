#include "world/SceneryIndex.h"

#include <algorithm>
#include <cstdint>

#include "world/BinaryIO.h"
#include "world/SceneryPicture.h"

SceneryIndex::SceneryIndex(int right_, int bottom_, int left_, int top_, int capacity_)
    : capacity(capacity_ < 1 ? 1 : capacity_) {
    SetBounds(left_, top_, right_, bottom_);
}

SceneryIndex::~SceneryIndex() {
    delete lowChild;
    delete highChild;
}

void SceneryIndex::SetBounds(int left_, int top_, int right_, int bottom_) {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
    width = right - left;
    height = bottom - top;
}

// The dividing line runs across the longer side; a square divides along y.
static bool splits_vertically(const SceneryIndex* q) {
    return q->SplitsVertically();
}

static int dividing_line(const SceneryIndex* q) {
    return q->DividingLine();
}

static bool on_high_side(const SceneryIndex* q, const SceneryPicture* obj) {
    return q->OnHighSide(obj->x, obj->y);
}

static int clamp_int(int64_t v) {
    return int(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// The leaves a rectangle reaches, high side first, each handed to leaf(node).
template <typename Leaf>
static void visit_leaves(const SceneryIndex* q, int x1, int y1, int x2, int y2, Leaf&& leaf) {
    // A rectangle that misses the region reaches none of its leaves.
    if (x2 < q->left || x1 > q->right || y2 < q->top || y1 > q->bottom)
        return;
    if (!q->lowChild) {
        leaf(q);
        return;
    }
    // Each child is asked for the part of the rectangle inside it, cut at the dividing line, so
    // the walk goes no further than the rectangle reaches.
    const int mid = dividing_line(q);
    if (splits_vertically(q)) {
        if (x2 > mid)
            visit_leaves(q->highChild, std::max(x1, mid), y1, x2, y2, leaf);
        if (mid > x1)
            visit_leaves(q->lowChild, x1, y1, std::min(x2, mid), y2, leaf);
    } else {
        if (y2 > mid)
            visit_leaves(q->highChild, x1, std::max(y1, mid), x2, y2, leaf);
        if (mid > y1)
            visit_leaves(q->lowChild, x1, y1, x2, std::min(y2, mid), leaf);
    }
}

void SceneryIndex::Insert(SceneryPicture* obj, bool checkSpot) {
    TryInsert(obj, checkSpot);
}

bool SceneryIndex::TryInsert(SceneryPicture* obj, bool checkSpot) {
    const int x = obj->x, y = obj->y;
    if (checkSpot) {
        // 64-bit, so coordinates read from a file at the ends of the int range cannot overflow.
        const int64_t x1 = int64_t(x) - 2, y1 = int64_t(y) - 2;
        const int64_t x2 = int64_t(x) + 2, y2 = int64_t(y) + 2;
        // The leaves GetObjects would gather, looked through where they lie: no list is made.
        bool taken = false;
        visit_leaves(this, clamp_int(x1), clamp_int(y1), clamp_int(x2), clamp_int(y2),
                     [&](const SceneryIndex* leaf) {
                         for (const SceneryPicture* o : leaf->objects)
                             taken = taken || (x1 < o->x && o->x < x2 && y1 < o->y && o->y < y2);
                     });
        if (taken) {
            puts("ERROR: Cannot insert object, there's already one in this spot.");
            return false;
        }
    }
    if ((x < left || y < top || x > right || y > bottom) && !(grows && Widen(x, y))) {
        puts("Error: tried to insert object into a quadmap with insufficient bounds:");
        printf("(%d, %d) -> (%d, %d)-(%d, %d)\n", x, y, left, top, right, bottom);
        return false;
    }
    if (!lowChild) {
        if (int(objects.size()) < capacity) {
            objects.push_back(obj);
            return true;
        }
        Divide();
    }
    if (on_high_side(this, obj))
        return highChild->TryInsert(obj, true);
    return lowChild->TryInsert(obj, false);
}

// Doubles the root's width and height until (x, y) lies inside, then indexes its objects
// afresh: each widening costs one pass over the objects, and the sides double, so a level of n
// pieces widens O(log n) times. Nothing left of or above the root is taken.
bool SceneryIndex::Widen(int x, int y) {
    if (x < left || y < top)
        return false;
    int64_t w = std::max(width, 1), h = std::max(height, 1);
    while (left + w < x)
        w *= 2;
    while (top + h < y)
        h *= 2;
    std::list<SceneryPicture*> all;
    CollectAll(&all);
    delete lowChild;
    delete highChild;
    lowChild = highChild = nullptr;
    objects.clear();
    SetBounds(left, top, clamp_int(left + w), clamp_int(top + h));
    // They were apart from one another before and all fit now.
    for (SceneryPicture* o : all)
        TryInsert(o, false);
    return true;
}

void SceneryIndex::Divide() {
    const int mid = dividing_line(this);
    if (splits_vertically(this)) {
        lowChild = new SceneryIndex(mid, bottom, left, top, capacity);
        highChild = new SceneryIndex(right, bottom, mid, top, capacity);
    } else {
        lowChild = new SceneryIndex(right, mid, left, top, capacity);
        highChild = new SceneryIndex(right, bottom, left, mid, capacity);
    }
    for (SceneryPicture* o : objects)
        (on_high_side(this, o) ? highChild : lowChild)->Insert(o, true);
    objects.clear();
}

void SceneryIndex::GetObjects(std::list<SceneryPicture*>* out, int x1, int y1, int x2, int y2) {
    visit_leaves(this, x1, y1, x2, y2, [out](const SceneryIndex* leaf) {
        out->insert(out->end(), leaf->objects.begin(), leaf->objects.end());
    });
}

int SceneryIndex::CountObjects(int x1, int y1, int x2, int y2) const {
    int n = 0;
    visit_leaves(this, x1, y1, x2, y2,
                 [&n](const SceneryIndex* leaf) { n += int(leaf->objects.size()); });
    return n;
}

bool SceneryIndex::Remove(SceneryPicture* obj) {
    if (!obj)
        return false;
    if (lowChild)
        return (on_high_side(this, obj) ? highChild : lowChild)->Remove(obj);
    objects.remove(obj);
    return true;
}

void SceneryIndex::Clear() {
    if (!lowChild) {
        objects.clear();
        return;
    }
    lowChild->Clear();
    highChild->Clear();
}

void SceneryIndex::CollectAll(std::list<SceneryPicture*>* out) const {
    if (!lowChild) {
        out->insert(out->end(), objects.begin(), objects.end());
        return;
    }
    highChild->CollectAll(out);
    lowChild->CollectAll(out);
}

void SceneryIndex::Serialize(FILE* file) {
    std::list<SceneryPicture*> all;
    GetObjects(&all, left, top, right, bottom);
    const int32_t count = int32_t(all.size());
    le32_write(file, &count, 1);
    for (SceneryPicture* o : all)
        o->Serialize(file);
}

void SceneryIndex::Deserialize(FILE* file) {
    int32_t count;
    if (!le32_read(file, &count, 1))
        return;
    for (int32_t n = 0; n < count; n++) {
        // A record cut short by the end of the file is dropped rather than indexed half-read.
        int32_t rec[4];
        if (!le32_read(file, rec, 4))
            return;
        SceneryPicture* obj = new SceneryPicture(rec[0], rec[1], rec[2], rec[3]);
        if (!TryInsert(obj, true))
            delete obj;
    }
}

bool scenery_list_contains(std::list<SceneryPicture*>* list, SceneryPicture* obj) {
    return std::find(list->begin(), list->end(), obj) != list->end();
}

void scenery_list_concatenate(std::list<SceneryPicture*>* src, std::list<SceneryPicture*>* dst) {
    dst->insert(dst->end(), src->begin(), src->end());
}

void scenery_list_trim(std::list<SceneryPicture*>*, int, int, int, int) {
    puts("THIS FUNCTION DOES NOT WORK!");
}

/*
 * Pins down how SceneryIndex stores, divides, searches, removes and saves scenery in a tree of
 * rectangles with leaves of three. The Tree helper pairs a root with the pieces put into it, so
 * that a test can add and query in one call. The index holds bare pointers, and the pieces are
 * freed outside it: by Tree, by leaving the stack, or with delete after a load. Many expected
 * values depend on the order of insertion and on which side of a dividing line a piece on that
 * line belongs to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

// The game's root: 0..100000 on both axes, leaves of 3.
struct Tree {
    // The far edges come first, then the near ones, then the number of pieces a leaf holds before
    // it divides.
    SceneryIndex root{100000, 100000, 0, 0, 3};
    // Keeps refused pieces alive as well, so a test can still ask whether the index holds one.
    // Being declared after root, it is destroyed before it.
    std::vector<std::unique_ptr<SceneryPicture>> owned;

    // Returns the piece whether or not the index took it; only a query or the printed message
    // tells.
    SceneryPicture* Add(int x, int y, bool checkSpot = true) {
        owned.push_back(std::make_unique<SceneryPicture>(x, y, 29, 0));
        root.Insert(owned.back().get(), checkSpot);
        return owned.back().get();
    }
    // GetObjects appends in the tree's order, and the vector keeps that order for tests that
    // compare it exactly.
    std::vector<SceneryPicture*> Query(int x1, int y1, int x2, int y2) {
        std::list<SceneryPicture*> out;
        root.GetObjects(&out, x1, y1, x2, y2);
        return {out.begin(), out.end()};
    }
    // Reaches only as far as the starting edges. Once a root has grown, CollectAll is needed to
    // see everything.
    std::vector<SceneryPicture*> All() { return Query(0, 0, 100000, 100000); }
};

bool contains(const std::vector<SceneryPicture*>& v, const SceneryPicture* o) {
    for (const SceneryPicture* p : v)
        if (p == o)
            return true;
    return false;
}

// Gives back what the insertion printed, which is empty when the piece was accepted; the piece
// itself comes back through made.
std::string captured_insert(Tree& t, int x, int y, SceneryPicture** made) {
    testing::internal::CaptureStdout();
    *made = t.Add(x, y);
    // Pushes buffered output into the capture before it is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(QuadMapInsert, OccupancyRefusesOnlyObjectsWithinOnePixelOnBothAxes) {
    struct Case {
        int x, y;
        bool accepted;
    } cases[] = {{501, 299, false}, {500, 300, false}, {499, 301, false}, {502, 300, true},
                 {500, 302, true},  {498, 300, true},  {500, 298, true},  {502, 302, true}};
    // A new tree each time, so the piece at (500, 300) is the only neighbour. (501, 299) is one
    // pixel off on both axes and refused; (502, 300) is two off on x, which is enough even with y
    // equal.
    for (const Case& c : cases) {
        Tree t;
        t.Add(500, 300);
        SceneryPicture* obj;
        const std::string out = captured_insert(t, c.x, c.y, &obj);
        EXPECT_EQ(contains(t.All(), obj), c.accepted) << c.x << "," << c.y;
        EXPECT_EQ(out, c.accepted ? ""
                                  : "ERROR: Cannot insert object, there's already one in this "
                                    "spot.\n")
            << c.x << "," << c.y;
    }
}

TEST(QuadMapInsert, OccupancyFindsNeighboursAcrossADividedTree) {
    Tree t;
    for (int i = 0; i < 40; i++)
        t.Add(1000 + 50 * i, 700);
    SceneryPicture* obj;
    // The piece with i = 5 stands at (1250, 700), one pixel away on both axes. Forty pieces in
    // leaves of three have divided the tree many times, so the search for neighbours has to find
    // the right leaf.
    captured_insert(t, 1251, 701, &obj);
    EXPECT_FALSE(contains(t.All(), obj));
    EXPECT_EQ(t.All().size(), 40u);
}

TEST(QuadMapInsert, BoundsAreInclusiveAndRefusalsAreReported) {
    struct Case {
        int x, y;
        const char* message; // nullptr: accepted
    } cases[] = {
        {100000, 100000, nullptr},
        {0, 0, nullptr},
        {100001, 0, "(100001, 0) -> (0, 0)-(100000, 100000)\n"},
        {-5, 20, "(-5, 20) -> (0, 0)-(100000, 100000)\n"},
        {20, 100001, "(20, 100001) -> (0, 0)-(100000, 100000)\n"},
        {INT32_MIN, 0, "(-2147483648, 0) -> (0, 0)-(100000, 100000)\n"},
        {0, INT32_MAX, "(0, 2147483647) -> (0, 0)-(100000, 100000)\n"},
    };
    // Both edges belong to the index: 0 and 100000 are accepted, 100001 and -5 are not. The
    // extreme ints must be refused and printed unchanged. The message gives the position, then the
    // near and the far corner.
    for (const Case& c : cases) {
        Tree t;
        SceneryPicture* obj;
        const std::string out = captured_insert(t, c.x, c.y, &obj);
        EXPECT_EQ(contains(t.All(), obj), c.message == nullptr);
        const std::string expected =
            c.message ? std::string("Error: tried to insert object into a quadmap with "
                                    "insufficient bounds:\n") +
                            c.message
                      : "";
        EXPECT_EQ(out, expected);
    }
}

// b is one pixel from a and c lies beyond the edge at 100, so both reasons for a refusal must come
// back as false.
TEST(QuadMapInsert, TryInsertTellsTheCreatorWhetherItWasKept) {
    SceneryIndex root(100, 100, 0, 0, 3);
    SceneryPicture a(10, 10, 1, 0), b(11, 10, 1, 0), c(500, 10, 1, 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(root.TryInsert(&a, true));
    EXPECT_FALSE(root.TryInsert(&b, true));
    EXPECT_FALSE(root.TryInsert(&c, true));
    testing::internal::GetCapturedStdout();
}

TEST(QuadMapDivide, FourthInsertionSplitsASquareRootAlongYWithTheLineInTheLowChild) {
    Tree t;
    t.Add(100, 10);
    t.Add(200, 20);
    t.Add(300, 50001);
    EXPECT_EQ(t.root.lowChild, nullptr);
    // The fourth piece exceeds the capacity of three. A square is cut at half its height, here y
    // 50000, and a piece exactly on the cut goes to the low child.
    SceneryPicture* onLine = t.Add(400, 50000);
    ASSERT_NE(t.root.lowChild, nullptr);
    ASSERT_NE(t.root.highChild, nullptr);
    // Dividing moves the root's pieces down into its children; from then on only leaves hold any.
    EXPECT_TRUE(t.root.objects.empty());

    const SceneryIndex& low = *t.root.lowChild;
    const SceneryIndex& high = *t.root.highChild;
    EXPECT_EQ(std::make_pair(low.top, low.bottom), std::make_pair(0, 50000));
    EXPECT_EQ(std::make_pair(high.top, high.bottom), std::make_pair(50000, 100000));
    EXPECT_EQ(low.capacity, 3);
    EXPECT_EQ(low.objects.size(), 3u);
    EXPECT_EQ(high.objects.size(), 1u);
    EXPECT_TRUE(std::find(low.objects.begin(), low.objects.end(), onLine) != low.objects.end());
    // The moved objects come first, the newcomer last.
    EXPECT_EQ(low.objects.back(), onLine);
}

TEST(QuadMapDivide, WideChildrenSplitAlongX) {
    Tree t;
    for (int x : {10, 20, 30, 60000})
        t.Add(x, 100);
    // All four lie in the upper half (100000 x 50000), which then divides at x = 50000.
    t.Add(50000, 200);
    // The piece at x 50000 lies on the cut and goes low, which leaves 60000 alone on the high
    // side. The low side then has four pieces and divides again, so only its edges are checked
    // here.
    const SceneryIndex& upper = *t.root.lowChild;
    ASSERT_NE(upper.lowChild, nullptr);
    EXPECT_EQ(std::make_pair(upper.lowChild->left, upper.lowChild->right),
              std::make_pair(0, 50000));
    EXPECT_EQ(std::make_pair(upper.highChild->left, upper.highChild->right),
              std::make_pair(50000, 100000));
    EXPECT_EQ(upper.highChild->objects.size(), 1u);
}

TEST(QuadMapQuery, HighSideComesFirstAndLineEdgesMissTheOtherSide) {
    Tree t;
    SceneryPicture* a = t.Add(100, 10);
    SceneryPicture* b = t.Add(200, 20);
    SceneryPicture* c = t.Add(300, 60000);
    SceneryPicture* d = t.Add(400, 50000);
    // c comes first because the high child is visited before the low one, although it was added
    // third. Within a leaf the order is that of insertion.
    EXPECT_EQ(t.All(), (std::vector<SceneryPicture*>{c, a, b, d}));

    struct Case {
        int y1, y2;
        std::vector<SceneryPicture*> expected;
    } cases[] = {
        {0, 50000, {a, b, d}}, // far edge on the line: the high child is not visited
        {50000, 100000, {c}},  // near edge on the line: misses d, which lies on it
        {49999, 50001, {c, a, b, d}},
    };
    // A child is visited only if the rectangle passes the cut, not if it merely touches it.
    // Starting at 50000 therefore misses d at y 50000, while starting at 49999 finds it.
    for (const Case& q : cases)
        EXPECT_EQ(t.Query(0, q.y1, 100000, q.y2), q.expected) << q.y1 << ".." << q.y2;
}

TEST(QuadMapQuery, AppendsWholeLeavesWithoutClearingTheList) {
    Tree t;
    SceneryPicture* far = t.Add(90000, 90000);
    SceneryPicture stranger(1, 1, 0, 0);
    std::list<SceneryPicture*> out{&stranger};
    // The root is still one leaf, and a leaf that is reached is returned whole: far comes back
    // although it is nowhere near the rectangle. Callers that need exact hits must filter, and
    // must clear the list themselves.
    t.root.GetObjects(&out, 0, 0, 10, 10);
    EXPECT_EQ(std::vector<SceneryPicture*>(out.begin(), out.end()),
              (std::vector<SceneryPicture*>{&stranger, far}));
}

TEST(QuadMapRemove, UnlinksFromItsLeafAndReportsAsTheTreeKnows) {
    Tree t;
    std::vector<SceneryPicture*> made;
    for (int i = 0; i < 10; i++)
        made.push_back(t.Add(100 + 1000 * i, 100 + 9000 * i));
    EXPECT_FALSE(t.root.Remove(nullptr));
    EXPECT_TRUE(t.root.Remove(made[4]));
    EXPECT_FALSE(contains(t.All(), made[4]));
    EXPECT_EQ(t.All().size(), 9u);
    SceneryPicture outsider(5, 5, 0, 0);
    // The result is true for a piece the index does not hold, so true is no proof that something
    // was unlinked. Only the null pointer gives false.
    EXPECT_TRUE(t.root.Remove(&outsider));
    EXPECT_EQ(t.All().size(), 9u);
}

TEST(QuadMapClear, EmptiesTheLeavesAndKeepsTheShape) {
    Tree t;
    for (int i = 0; i < 10; i++)
        t.Add(100 + 1000 * i, 100 + 9000 * i);
    // Taken before the clearing: the same child must still be there afterwards, empty but not
    // freed.
    SceneryIndex* low = t.root.lowChild;
    t.root.Clear();
    EXPECT_TRUE(t.All().empty());
    EXPECT_EQ(t.root.lowChild, low);
}

namespace {
struct TmpFile {
    FILE* f = tmpfile();
    ~TmpFile() { fclose(f); }
    // The size is taken from the write position, so call this right after writing and before any
    // rewind. The rewind also makes the change from writing to reading valid.
    std::vector<unsigned char> Bytes() {
        fflush(f);
        const size_t end = size_t(ftell(f));
        std::vector<unsigned char> out(end);
        rewind(f);
        EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
        return out;
    }
};

// Compares pieces by value, since loaded ones are new objects at other addresses, and without
// regard to their order in the tree.
std::set<std::vector<int>> object_set(const std::vector<SceneryPicture*>& v) {
    std::set<std::vector<int>> s;
    for (const SceneryPicture* o : v)
        s.insert({o->x, o->y, o->picture, o->flag});
    return s;
}
} // namespace

TEST(QuadMapSerialize, EmptyTreeIsFourZeroBytes) {
    SceneryIndex root(100000, 100000, 0, 0, 3);
    TmpFile tmp;
    root.Serialize(tmp.f);
    EXPECT_EQ(tmp.Bytes(), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(QuadMapSerialize, RecordsAreLittleEndianXYPictureFlag) {
    SceneryIndex root(100000, 100000, 0, 0, 3);
    SceneryPicture o(0x0102, 5, 0x2A, 7); // picture 0x2A, flag 7
    root.Insert(&o, true);
    TmpFile tmp;
    root.Serialize(tmp.f);
    // A count of four bytes comes first, then four ints of four bytes for each piece. x is 0x0102,
    // so its low byte 0x02 precedes 0x01.
    EXPECT_EQ(tmp.Bytes(), (std::vector<unsigned char>{1, 0, 0,    0, 0x02, 0x01, 0, 0, 5, 0,
                                                       0, 0, 0x2A, 0, 0,    0,    7, 0, 0, 0}));
}

TEST(QuadMapSerialize, RoundTripKeepsTheSetOfObjects) {
    // x grows by 3001 and stays below 99991 up to i = 24, so no two pieces are close enough for a
    // refusal, and both coordinates stay inside the root.
    Tree t;
    for (int i = 0; i < 25; i++)
        t.Add(3001 * i % 99991, 7919 * i % 99989);
    TmpFile tmp;
    t.root.Serialize(tmp.f);
    rewind(tmp.f);
    SceneryIndex fresh(100000, 100000, 0, 0, 3);
    fresh.Deserialize(tmp.f);
    std::list<SceneryPicture*> back;
    fresh.CollectAll(&back);
    EXPECT_EQ(object_set({back.begin(), back.end()}), object_set(t.All()));
    // Deserialize creates the pieces and the index does not free them, so that falls to the test,
    // after their last use.
    for (SceneryPicture* o : back)
        delete o;
}

TEST(QuadMapSerialize, ShortSectionsInsertOnlyWholeRecords) {
    struct Case {
        std::vector<unsigned char> bytes;
        size_t objects;
    } cases[] = {
        {{}, 0},        // count missing
        {{2, 0, 0}, 0}, // count cut short
        {{2, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 50, 0}, 1},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0}, // negative count
    };
    // The third case promises two records but has only two bytes of the second, so just the first
    // piece, at (10, 20), is kept. Four bytes of 0xFF read as -1 and must give no pieces.
    for (const Case& c : cases) {
        TmpFile tmp;
        if (!c.bytes.empty())
            fwrite(c.bytes.data(), 1, c.bytes.size(), tmp.f);
        rewind(tmp.f);
        SceneryIndex fresh(100000, 100000, 0, 0, 3);
        fresh.Deserialize(tmp.f);
        std::list<SceneryPicture*> back;
        fresh.CollectAll(&back);
        EXPECT_EQ(back.size(), c.objects);
        for (SceneryPicture* o : back)
            delete o;
    }
}

TEST(ObjectList, HelpersCopyAndFindPointers) {
    SceneryPicture a(1, 1, 0, 0), b(2, 2, 0, 0);
    std::list<SceneryPicture*> src{&a, &b}, dst{&b};
    // Appends to dst and leaves src as it was. A pointer already in dst is added again, so b
    // appears twice.
    scenery_list_concatenate(&src, &dst);
    EXPECT_EQ(std::vector<SceneryPicture*>(dst.begin(), dst.end()),
              (std::vector<SceneryPicture*>{&b, &a, &b}));
    EXPECT_EQ(src.size(), 2u);
    std::list<SceneryPicture*> only{&a};
    EXPECT_TRUE(scenery_list_contains(&only, &a));
    EXPECT_FALSE(scenery_list_contains(&only, &b));
    testing::internal::CaptureStdout();
    scenery_list_trim(&src, 0, 0, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "THIS FUNCTION DOES NOT WORK!\n");
    EXPECT_EQ(src.size(), 2u);
}

namespace {
// Every leaf of the tree with its objects.
void leaves(const SceneryIndex* q, std::vector<const SceneryIndex*>* out) {
    // Children are made in pairs, so a missing low child is enough to know a leaf. High goes
    // before low, as in a query.
    if (!q->lowChild) {
        out->push_back(q);
        return;
    }
    leaves(q->highChild, out);
    leaves(q->lowChild, out);
}

// Searches by address through all leaves; nullptr means that the index does not hold the piece.
const SceneryIndex* leaf_of(const SceneryIndex& root, const SceneryPicture* o) {
    std::vector<const SceneryIndex*> all;
    leaves(&root, &all);
    for (const SceneryIndex* l : all)
        if (std::find(l->objects.begin(), l->objects.end(), o) != l->objects.end())
            return l;
    return nullptr;
}
} // namespace

TEST(QuadMapQuery, ReturnsOnlyTheLeavesTheRectangleReaches) {
    // Scenery as levels have it: a long row along the ground, some of it stacked.
    Tree t;
    // x runs from 37 to 21184 in steps of 53, so a view 800 px wide spans at most 16 pieces.
    for (int i = 0; i < 400; i++)
        t.Add(37 + 53 * i, 700 + (i * 97) % 300);
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{0, 0, 800, 600},          {5000, 400, 5800, 1000}, {12000, 800, 12004, 804},
                 {21000, 0, 30000, 100000}, {0, 2000, 100000, 3000}, {-500, -900, -10, -10},
                 {3000, 650, 3000, 650}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
        const std::vector<SceneryPicture*> got = t.Query(c.x1, c.y1, c.x2, c.y2);
        for (const SceneryPicture* o : got) {
            const SceneryIndex* l = leaf_of(t.root, o);
            ASSERT_NE(l, nullptr);
            // Touching edges count as reached. No leaf begins below 0, so the rectangle that ends
            // at -10 must bring nothing at all.
            EXPECT_TRUE(l->left <= c.x2 && c.x1 <= l->right && l->top <= c.y2 && c.y1 <= l->bottom)
                << "object at " << o->x << ", " << o->y << " comes from the leaf (" << l->left
                << ", " << l->top << ")-(" << l->right << ", " << l->bottom
                << "), which the rectangle does not reach";
        }
        // Strictly inside only, because a piece lying exactly on an edge of the rectangle can be
        // left out when that edge falls on a cut.
        for (const auto& o : t.owned)
            if (c.x1 < o->x && o->x < c.x2 && c.y1 < o->y && o->y < c.y2) {
                EXPECT_TRUE(contains(got, o.get())) << "missed " << o->x << ", " << o->y;
            }
        // Each object once, whole leaves in the tree's order (high side first).
        std::vector<SceneryPicture*> all = t.All();
        std::vector<SceneryPicture*> inOrder;
        for (SceneryPicture* o : all)
            if (contains(got, o))
                inOrder.push_back(o);
        // A piece returned twice would make got longer than this filtered copy, so the comparison
        // covers duplicates as well as order.
        EXPECT_EQ(got, inOrder);
    }
    // A screen-sized view of the row finds a handful of leaves, not half the level.
    EXPECT_LE(t.Query(8000, 300, 8800, 900).size(), 16u + 8u);
}

TEST(QuadMapGrowth, AGrowingRootTakesObjectsBeyondItsEdges) {
    Tree t;
    // Must be set before the first piece beyond 100000 is added, or that piece is refused.
    t.root.grows = true;
    std::vector<SceneryPicture*> made;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 300; i++)
        made.push_back(t.Add(1000 + 3331 * i, 600 + (i % 7) * 20)); // up to about 1,000,000
    made.push_back(t.Add(500, 150000));
    made.push_back(t.Add(INT32_MAX, INT32_MAX));
    SceneryPicture* near =
        t.Add(1000 + 3331 * 250 + 1, 600 + (250 % 7) * 20 + 1); // beside one: refused
    // Growth moves only the far edges, so a negative x is still refused. Coming last, its message
    // shows the widened bounds.
    SceneryPicture* left = t.Add(-5, 20);
    const std::string out = testing::internal::GetCapturedStdout();
    std::list<SceneryPicture*> all;
    t.root.CollectAll(&all);
    EXPECT_EQ(all.size(), made.size());
    for (SceneryPicture* o : made)
        EXPECT_TRUE(scenery_list_contains(&all, o)) << o->x << ", " << o->y;
    EXPECT_FALSE(scenery_list_contains(&all, near));
    EXPECT_FALSE(scenery_list_contains(&all, left));
    // The piece at INT32_MAX takes the edges to the largest int and no further.
    EXPECT_EQ(std::make_pair(t.root.right, t.root.bottom), std::make_pair(INT32_MAX, INT32_MAX));
    EXPECT_NE(out.find("ERROR: Cannot insert object, there's already one in this spot."),
              std::string::npos);
    EXPECT_NE(out.find("(-5, 20) -> (0, 0)-(2147483647, 2147483647)"), std::string::npos) << out;
    // The widened index still answers queries by the leaves they reach.
    const std::vector<SceneryPicture*> view = t.Query(900000, 300, 900800, 900);
    EXPECT_LE(view.size(), 12u);
    for (SceneryPicture* o : made)
        if (o->x > 900000 && o->x < 900800 && o->y < 900) {
            EXPECT_TRUE(contains(view, o));
        }
}

TEST(QuadMapGrowth, ARootThatDoesNotGrowKeepsItsEdges) {
    Tree t;
    SceneryPicture* beyond;
    const std::string out = captured_insert(t, 100001, 5, &beyond);
    EXPECT_EQ(out, "Error: tried to insert object into a quadmap with insufficient bounds:\n"
                   "(100001, 5) -> (0, 0)-(100000, 100000)\n");
    EXPECT_EQ(t.root.right, 100000);
}

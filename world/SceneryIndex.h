// The scenery index: a tree that halves the level plane along its longer side, a few objects a
// leaf.
#pragma once

#include <cstdio>
#include <list>

class SceneryPicture;

// Things that write themselves to and read themselves from an open binary file.
class Serializable {
  public:
    virtual void Serialize(FILE* file) = 0;
    virtual void Deserialize(FILE* file) = 0;
    virtual ~Serializable() {}
};

class SceneryIndex : public Serializable {
  public:
    std::list<SceneryPicture*> objects; // non-owning; only leaves hold objects
    int top, right, bottom, left;       // inclusive edges
    int width, height;
    int capacity;
    SceneryIndex* lowChild = nullptr;  // left or upper half, owned
    SceneryIndex* highChild = nullptr; // right or lower half, owned
    // A root that widens (doubling its right or bottom side) to take an object right of or
    // below it, so the index covers the whole level however long it is. Children never grow.
    bool grows = false;

    // Note the argument order: right, bottom, left, top.
    SceneryIndex(int right, int bottom, int left, int top, int capacity);
    ~SceneryIndex() override; // destroys the subtree, never the objects

    void SetBounds(int left, int top, int right, int bottom);
    // Refuses (with a message) an object next to an indexed one or outside the region;
    // a refused object stays its creator's.
    void Insert(SceneryPicture* obj, bool checkSpot);
    // Insert that tells whether the object was placed, so its creator can release a refused one.
    bool TryInsert(SceneryPicture* obj, bool checkSpot);
    void Divide();
    // Widens a growing root so that (x, y) lies inside; false (and unchanged) for a point left of
    // or above it. Called only by TryInsert.
    bool Widen(int x, int y);
    // Appends the objects of every leaf the rectangle (left, top, right, bottom) reaches, high
    // side first: each child is asked only for the part of the rectangle inside it. Whole
    // leaves, so objects just outside the rectangle come too; an object exactly on a dividing
    // line is missed by a rectangle whose near edge lies on that line.
    void GetObjects(std::list<SceneryPicture*>* out, int x1, int y1, int x2, int y2);
    // How many objects GetObjects would append for the rectangle, counted without a list.
    int CountObjects(int x1, int y1, int x2, int y2) const;
    // The dividing line of an interior node: across the longer side (a square divides along y);
    // a point beyond it belongs to highChild.
    bool SplitsVertically() const { return width > height; }
    int DividingLine() const { return SplitsVertically() ? left + width / 2 : top + height / 2; }
    bool OnHighSide(int x, int y) const { return (SplitsVertically() ? x : y) > DividingLine(); }
    bool Remove(SceneryPicture* obj);
    void Clear();
    // Every indexed object, walking the leaves directly (high side first); used to release them.
    void CollectAll(std::list<SceneryPicture*>* out) const;

    void Serialize(FILE* file) override;
    void Deserialize(FILE* file) override;
};

bool scenery_list_contains(std::list<SceneryPicture*>* list, SceneryPicture* obj);
void scenery_list_concatenate(std::list<SceneryPicture*>* src, std::list<SceneryPicture*>* dst);
void scenery_list_trim(std::list<SceneryPicture*>* list, int x1, int y1, int x2, int y2);

// The scenery index: a tree that halves the level plane along its longer side, a few objects a
// leaf.
#pragma once

#include <cstdio>
#include <list>

class Object;

// Things that write themselves to and read themselves from an open binary file.
class Serializable {
  public:
    virtual void Serialize(FILE* file) = 0;
    virtual void Deserialize(FILE* file) = 0;
    virtual ~Serializable() {}
};

class QuadMap : public Serializable {
  public:
    std::list<Object*> objects;   // non-owning; only leaves hold objects
    int top, right, bottom, left; // inclusive edges
    int width, height;
    int capacity;
    QuadMap* lowChild = nullptr;  // left or upper half, owned
    QuadMap* highChild = nullptr; // right or lower half, owned
    // A root that widens (doubling its right or bottom side) to take an object right of or
    // below it, so the index covers the whole level however long it is. Children never grow.
    bool grows = false;

    // Note the argument order: right, bottom, left, top.
    QuadMap(int right, int bottom, int left, int top, int capacity);
    ~QuadMap() override; // destroys the subtree, never the objects

    void SetBounds(int left, int top, int right, int bottom);
    // Refuses (with a message) an object next to an indexed one or outside the region;
    // a refused object stays its creator's.
    void Insert(Object* obj, bool checkSpot);
    // Insert that tells whether the object was placed, so its creator can release a refused one.
    bool TryInsert(Object* obj, bool checkSpot);
    void Divide();
    // Widens a growing root so that (x, y) lies inside; false (and unchanged) for a point left of
    // or above it. Called only by TryInsert.
    bool Widen(int x, int y);
    // Appends the objects of every leaf the rectangle (left, top, right, bottom) reaches, high
    // side first: each child is asked only for the part of the rectangle inside it. Whole
    // leaves, so objects just outside the rectangle come too; an object exactly on a dividing
    // line is missed by a rectangle whose near edge lies on that line.
    void GetObjects(std::list<Object*>* out, int x1, int y1, int x2, int y2);
    bool Remove(Object* obj);
    void Clear();
    // Every indexed object, walking the leaves directly (high side first); used to release them.
    void CollectAll(std::list<Object*>* out) const;

    void Serialize(FILE* file) override;
    void Deserialize(FILE* file) override;
};

bool ListContains(std::list<Object*>* list, Object* obj);
void ListConcatenate(std::list<Object*>* src, std::list<Object*>* dst);
void ListTrim(std::list<Object*>* list, int x1, int y1, int x2, int y2);

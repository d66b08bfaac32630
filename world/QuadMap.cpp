// SKELETON
#include "world/QuadMap.h"
#include "world/Object.h"
// Width and height are plain differences although the edges are inclusive: left 0 and right 100
// give width 100, while 101 x positions lie inside.
QuadMap::QuadMap(int r, int b, int l, int t, int c) : top(t), right(r), bottom(b), left(l), width(r - l), height(b - t), capacity(c) {}
// Each child deletes its own children in turn; a leaf's null pointers make both deletes do
// nothing.
QuadMap::~QuadMap() { delete lowChild; delete highChild; }
void QuadMap::SetBounds(int, int, int, int) {}
void QuadMap::Insert(Object*, bool) {}
void QuadMap::Divide() {}
void QuadMap::GetObjects(std::list<Object*>*, int, int, int, int) {}
bool QuadMap::Remove(Object*) { return false; }
void QuadMap::Clear() {}
void QuadMap::Serialize(FILE*) {}
void QuadMap::Deserialize(FILE*) {}
bool ListContains(std::list<Object*>*, Object*) { return false; }
void ListConcatenate(std::list<Object*>*, std::list<Object*>*) {}
void ListTrim(std::list<Object*>*, int, int, int, int) {}

// SKELETON
#include "world/Object.h"
Object::Object(int x_, int y_, int f, int p) : x(x_), y(y_), picture(p), flag(f) {}
void Object::Serialize(FILE*) {}
void Object::Deserialize(FILE*) {}
void Object::Draw(BITMAP*, int, int) {}

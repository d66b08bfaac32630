// SKELETON
#include "world/Apple.h"
Apple::Apple(int x_, int y_, int k) : x(x_), y(y_), kind(k) {}
bool Apple::Update(float) { return false; }
void Apple::Draw(BITMAP*, int, int) {}

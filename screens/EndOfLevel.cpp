// SKELETON
#include "screens/EndOfLevel.h"
bool EndOfLevel::Update(float) { return false; }
void EndOfLevel::Draw(BITMAP*) {}

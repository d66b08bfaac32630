// SKELETON
#include "screens/Cutscene.h"
ScriptLine bit[SCRIPT_COUNT][SCRIPT_LINES] = {};
bool Cutscene::Update(float) { return false; }
void Cutscene::Draw(BITMAP*) {}
void Cutscene::GameOver() {}

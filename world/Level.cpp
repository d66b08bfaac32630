// SKELETON
#include "world/Level.h"
Level::Level() {}
Level::~Level() {}
bool Level::Load(const char*) { return false; }
void Level::Save(const char*) {}
void Level::Plot(int, int, int) {}
void Level::AddBgItem(int, int, int) {}
void Level::Draw(BITMAP*, int, int) {}
void Level::SpawnItem(int, int, int) {}
void Level::AddApple(int, int, int) {}
void Level::UpdateApples(float) {}

// SKELETON
#include "screens/Menu.h"
Menu::Menu() {}
Menu::~Menu() {}
void Menu::Draw(BITMAP*) {}
bool Menu::Update(float) { return false; }
void Menu::ProcessOptions(int) {}
int highscore_read(const char*) { return 0; }
bool highscore_write(const char*, int) { return false; }

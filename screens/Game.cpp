// SKELETON
#include "screens/Game.h"
Game::Game() { for (bool& c : completed) c = false; }
void Game::Restart() {}
void Game::NewGame() {}
void Game::NextLevel() {}
bool Game::Update(float) { return false; }
void Game::Draw(BITMAP*) {}
void Game::DrawFarmerLocator() {}

// The play screen: the level sequence of a game, one frame of play, the camera and the HUD.
#pragma once

#include "shell/main.h"

constexpr int AREA_COUNT = 3;  // hen house, horse pastures, apple orchard
constexpr int FINAL_LEVEL = 3; // the farmhouse

class Game : public GameComponent {
  public:
    int currentLevel = 0;
    bool completed[AREA_COUNT];
    int camX = 0, camY = 0;
    float playTime = 0; // seconds since the level was loaded or restarted

    Game();

    void Restart();
    void NewGame();
    void NextLevel();
    bool Update(float dt) override;
    void Draw(BITMAP* bmp) override;
    void DrawFarmerLocator();
};

extern Game game;

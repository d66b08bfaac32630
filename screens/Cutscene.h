// The dialogue screen: the opening with the area choice, the confrontation, the ending, game over.
#pragma once

#include "shell/main.h"

constexpr int SCRIPT_COUNT = 4;
constexpr int SCRIPT_LINES = 16;

struct ScriptLine {
    int speaker; // 0 Farmer Ted, 1 Grubbo, 2 Narvell; -1 ends the script
    const char* text;
};

extern ScriptLine bit[SCRIPT_COUNT][SCRIPT_LINES];

class Cutscene : public GameComponent {
  public:
    int scene = 0; // 0 opening, 1 confrontation, 2 ending, 3 game over
    int line = 0;
    int selection = 0;
    int savedScene = 0; // the script to go back to after a retried level

    bool Update(float dt) override;
    void Draw(BITMAP* target) override;
    void GameOver();
};

extern Cutscene cutscene;

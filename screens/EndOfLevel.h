// "Level Complete!" over the frozen play scene for 4 seconds, then the next level.
#pragma once

#include "screens/Screen.h"

class EndOfLevel : public GameScreen {
  public:
    float elapsed = 0; // seconds shown

    void Enter() override; // the pause starts afresh

    bool Update(float dt) override;
    void Draw(BITMAP* bmp) override;
};

extern EndOfLevel endoflevel;

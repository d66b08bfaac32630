// "Level Complete!" over the frozen play scene for 4 seconds, then the next level.
#pragma once

#include "shell/main.h"

class EndOfLevel : public GameComponent {
  public:
    float elapsed = 0; // seconds shown; set to 0 by the pig's end-of-level test

    bool Update(float dt) override;
    void Draw(BITMAP* bmp) override;
};

extern EndOfLevel endoflevel;

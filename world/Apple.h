// One food item: lying in the level, homing in on the pig, or thrown away after a loss.
#pragma once

#include <allegro.h>

enum FoodKind { FOOD_APPLE = 0, FOOD_BANANA = 1, FOOD_EGG = 2, FOOD_CARROT = 3 };

extern int scorevalue[4]; // points per food kind

class Apple {
  public:
    float x, y; // world position; the picture is centred on it
    float vx = 0, vy = 0;
    bool moving = false;
    bool homing = false;
    bool collectable = true;
    int kind;

    Apple(int x, int y, int kind);

    // Advances the item; true when it is to be removed (eaten, or thrown far away).
    bool Update(float dt);
    void Draw(BITMAP* bmp, int camX, int camY);
};

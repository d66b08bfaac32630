// A pig running over the terrain: Grubbo (player) or the farmer's henchpig (farmer).
#pragma once

#include <allegro.h>

class Player {
  public:
    float vx, vy;     // px/s, y grows downwards
    float x, y;       // foot point
    float animPos;    // grows with the distance travelled, vx*dt/10 per step
    int facingLeft;   // 1: the picture is mirrored
    float angle;      // tilt in radians, set while drawing
    int score;
    int levelStartScore;
    int carried[4];   // food carried, by kind
    bool wantLeft, wantRight, wantJump; // intentions for the next step

    Player();
    virtual ~Player() {}

    void Restart();
    void UpdateGeneric(float dt); // one physics step with the intentions as set
    void Jump();
    bool IsOnScreen(int camX, int camY);

    bool UpdatePig(float dt); // the user's pig; true when the level is complete
    void GainItem(int kind);
    void LoseItem(float dt);
    bool UpdateAI(float dt);  // the chaser; true when it caught an empty-handed pig

    void Draw(BITMAP* target, int camX, int camY);
};

extern Player player;
extern Player farmer;

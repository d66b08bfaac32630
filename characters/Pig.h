// A pig running over the terrain: Grubbo (player) or the chaser's henchpig (chaser).
// Both read the global level's heights and kinds; a level with no columns is never read.
#pragma once

#include <allegro.h>

// Tuning that the bots reason with: read from here, so a retuned pig cannot leave them behind.
constexpr float PIG_JUMP_REACH = 5;   // px from the surface within which a jump takes off
constexpr float CHASER_HOLD_TIME = 3; // s of level time the chaser waits above the level

class Pig {
  public:
    float vx = 0, vy = 0; // px/s, y grows downwards
    float x = 0, y = 0;   // foot point
    float animPos = 0;    // grows with the distance travelled, vx*dt/10 per step
    int facingLeft = 0;   // 1: the picture is mirrored
    float angle = 0;      // tilt in radians, set while drawing
    int score = 0;
    int levelStartScore = 0;
    int carried[4] = {};                                        // food carried, by kind
    bool wantLeft = false, wantRight = false, wantJump = false; // intentions for the next step

    // Contact time not yet turned into lost food (s). Shared by every pig and never reset, so
    // a remainder carries over from one contact, level or game to the next.
    static float lossTime;

    Pig();
    virtual ~Pig() {}

    void Restart();
    // One physics step with the intentions as set. The object that is `player` runs with the
    // pig's acceleration, any other with the chaser's.
    void UpdateGeneric(float dt);
    void Jump(); // only when standing; plays the jump sound, scaled by the distance to the pig
    bool IsOnScreen(int camX, int camY);

    // Called on player by the play screen each frame: keys (then joystick), the step, the
    // speed limit. True when the level is complete and endoflevel has taken over.
    bool UpdatePig(float dt);
    void GainItem(int kind);
    // Called on player by the chaser while it holds a pig that carries food.
    void LoseItem(float dt);
    // Called on chaser after UpdatePig. True when it caught an empty-handed pig and the
    // game-over cutscene has taken over.
    bool UpdateChaser(float dt);

    // Draws at the foot point, tilted to the slope; sets angle. Draws nothing without data.
    void Draw(BITMAP* target, int camX, int camY);
};

// Volume and pan (0..255) of a jump sound made d px right of the pig.
int pig_jump_volume(float d);
int pig_jump_pan(float d);

extern Pig player;
extern Pig chaser;

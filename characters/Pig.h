// A pig running over the terrain: Grubbo (player) or the farmer's henchpig (chaser).
// Both read the global level's heights and kinds; a level with no columns is never read.
// The pigs only report what happened; the play screen decides where the game goes next.
#pragma once

#include <allegro.h>

#include "characters/PigTuning.h"
#include "render/GlCompat.h"
#include "world/Food.h"

// What the player asks of Grubbo for one step: the held keys and pad, already mapped.
struct PigInput {
    bool left = false, right = false, jump = false;
};

// What a pig's update ended in.
enum class PigOutcome {
    Running,       // nothing happened that ends the level
    LevelComplete, // Grubbo passed the right end of the level
    Caught,        // the chaser caught a pig that had no food left
};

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
    bool isChaser = false; // runs with the chaser's acceleration instead of the pig's
    bool silent = false;   // its jumps make no sound (the ghost of a best run)

    // Contact time not yet turned into lost food (s). Shared by every pig and never reset, so
    // a remainder carries over from one contact, level or game to the next.
    static float lossTime;

    explicit Pig(bool chaser = false);
    virtual ~Pig() {}

    void Restart();
    // One physics step with the intentions as set; a jump's sound is placed relative to earX,
    // where the player's pig is.
    void UpdateGeneric(float dt, float earX);
    void Jump(float earX); // only when standing; plays the jump sound, scaled by the distance
    bool IsOnScreen(int camX, int camY);

    // Called on player by the play screen each frame: the input, the step, the speed limit.
    // LevelComplete once the pig is past the end of the level.
    PigOutcome UpdatePig(float dt, const PigInput& input);
    void GainItem(int kind);
    void Eat(const FoodEaten& eaten); // GainItem for every item eaten
    // Called on player by the chaser while it holds a pig that carries food.
    void LoseItem(float dt);
    // Called on chaser after UpdatePig, with the pig it hunts and the level's clock. Caught when
    // it caught an empty-handed pig.
    PigOutcome UpdateChaser(float dt, Pig& pig, float levelTime);
    // Whether this chaser touches the pig: close on both axes, once the level's grace is over.
    bool Touches(const Pig& pig, float levelTime) const;

    // Draws at the foot point, tilted to the slope, its colours multiplied by tint; sets angle.
    // Draws nothing without data.
    void Draw(BITMAP* target, int camX, int camY, SpriteTint tint = NO_TINT);
};

// score + points, held at the largest (or smallest) int instead of overflowing.
int score_add(int score, int points);
// The henchpig's own colouring of the shared frames: a violet-grey pig beside pink Grubbo, dark
// enough to tell apart at a glance on sky, grass, hay and ice.
constexpr SpriteTint HENCHPIG_TINT{150, 160, 235, 255};

// Volume and pan (0..255) of a jump sound made d px right of the pig.
int pig_jump_volume(float d);
int pig_jump_pan(float d);

extern Pig player;
extern Pig chaser;

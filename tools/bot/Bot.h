// A bot that plays the loaded level with the game's own logic, as the play screen runs it.
#pragma once

struct BotRun {
    bool finished = false; // reached the end of the level
    bool caught = false;   // caught empty-handed: game over
    float time = 0;        // play time when the run ended (s)
    int collected = 0;     // food items eaten
    int lost = 0;          // food items knocked loose by the chaser
    int score = 0;         // points gained in the level
};

constexpr float BOT_STEP = 1.0f / 60; // s per frame

// Plays the global level from its start: restarts both characters and the level clock, holds
// right, and jumps when the ground ahead rises or the chaser is close behind. Stops at the
// end of the level, at a catch, or after maxTime seconds of play. Leaves every key released.
BotRun bot_play(float maxTime = 600);

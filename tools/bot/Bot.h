// Two bots that play the loaded level with the game's own logic, as the play screen runs it:
// one that looks ahead through the game's future, and one that plays like a person.
#pragma once

#include <cstdint>

#include "characters/Replay.h"

struct BotRun {
    bool finished = false;  // reached the end of the level
    bool caught = false;    // caught empty-handed: game over
    float time = 0;         // play time when the run ended (s)
    float x = 0;            // where the pig was then (px)
    int collected = 0;      // food items eaten
    int lost = 0;           // food items knocked loose by the chaser
    int score = 0;          // points gained in the level
    int jumps = 0;          // jumps that took off (the person only)
    float firstJumpX = -1;  // where the first of them took off (px); -1 without any
    int touches = 0;        // times the chaser came to touch the pig, the catch included
    float chaserInView = 0; // s of play with the chaser on the screen (the person only)
};

constexpr float BOT_STEP = 1.0f / 60; // s per frame of the look-ahead bot

// Plays the global level from its start: restarts both characters and the level clock, holds
// right, and jumps when the ground ahead rises or, with the chaser close, when a look at the
// frames ahead shows that jumping now keeps it off longest. Stops at the end of the level, at
// a catch, or after maxTime seconds of play. Leaves every key released.
// With record, the run is recorded into it as the game records a level played: its level and
// levelHash as given, play_random seeded with its seed.
BotRun bot_play(float maxTime = 600, Replay* record = nullptr);

// Plays the global level from its start holding right alone, at the look-ahead bot's frames:
// what a player who never jumps meets. Stops like bot_play and leaves every key released.
BotRun bot_hold_right(float maxTime = 600);

// How the person plays; the defaults are a player's, fixed for every level.
struct PersonRules {
    float reaction = 0.2f;            // s from the frame seen to the key going down
    float press = 0.1f;               // s a tap of the jump key is held
    float minFrame = 1.0f / 120;      // s: frame times are drawn evenly from minFrame..maxFrame
    float maxFrame = 1.0f / 30;       // s
    float riseLook = 0.5f;            // s of travel ahead in which a rise is noticed
    float riseMin = 24;               // px the ground ahead must stand above the feet...
    float riseSteep = 0.3f;           // ...and above a slope of this many px per px from them
    float chaserSoon = 0.5f;          // s: a chaser in view that will touch this soon is jumped...
    float chaserNear = 400;           // px: ...when it is this close...
    float chaserLevel = 100;          // px: ...and this close in height
    float chaserTouching = 40;        // px: this close it is jumped whichever way it moves
    int screenW = 800, screenH = 600; // the window the person looks at
};

// Plays the global level from its start like a person at the standard window: holds right
// all the way, and taps jump when it sees a steep rise ahead or the chaser coming close, each
// tap going down `reaction` s after the frame it saw. It sees only what that frame shows: the
// terrain in view, the pig, and the chaser when it is in view. Frame times are random in the
// rules' range; one seed gives the same run every time (it also seeds play_random, which throws the
// lost food). Stops like bot_play and leaves every key released.
BotRun person_play(uint32_t seed, const PersonRules& rules = PersonRules(), float maxTime = 600);

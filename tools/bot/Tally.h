// What the person's attempts at each level came to, and whether the levels make a curve: the
// first one gentle but with a chase in it, each one after it harder, none of them hard in one
// spot only, and none that holding right alone gets through.
#pragma once

#include <string>
#include <vector>

#include "Bot.h"

constexpr int CATCH_STRETCH = 2000; // px: catches are counted along a level in stretches this long

struct LevelTally {
    int level = 0;
    int attempts = 0, reached = 0, caught = 0;
    int touched = 0; // attempts in which the chaser touched the pig at least once
    int touches = 0, jumps = 0;
    float reachedTime = 0;      // s, summed over the attempts that reached the end
    float playTime = 0;         // s, summed over every attempt
    float chaserInView = 0;     // s of that with the chaser on the screen
    std::vector<float> catches; // where the pig was caught (px), one entry a catch
    BotRun rightAlone;          // the run that held right and never jumped

    void Add(const BotRun& r);
    float FinishedShare() const;
    float OnScreenShare() const;
    float TouchedShare() const;
    float TouchesPerRun() const;
};

// Catches in each stretch of the level from x = 0, as many stretches as cover `length` px.
std::vector<int> tally_histogram(const std::vector<float>& catches, int stretch, int length);

// The most catches within any `stretch` px of the level, and where the first of them fell
// (px; 0 without catches).
int tally_densest(const std::vector<float>& catches, int stretch, float* from);

// What the curve asks of the levels.
struct CurveRules {
    float firstFinished = 0.9f;  // share of attempts the first level is finished in, at least
    float firstOnScreen = 0.15f; // share of its play with the chaser on the screen, at least
    float firstTouched = 0.5f;   // share of its attempts in which it is touched, more than
    float lastFinished = 0.4f;   // share of attempts the last level is finished in, at least
    float densest = 1.0f / 3;    // share of a level's catches one stretch may hold, at most...
    int fewestCatches = 6;       // ...once it has this many: a third of fewer is under two
};

// Every way the tallies, in the order the levels are played (level 0 first, lastLevel last),
// miss the curve, one line each; empty when they make it. Each level must be finished less
// often than the one before it and show the chaser a larger share of the time.
std::vector<std::string> tally_curve_faults(const std::vector<LevelTally>& levels, int lastLevel,
                                            const CurveRules& rules = CurveRules());

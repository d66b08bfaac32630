// The game's own random numbers: one seeded generator for everything play draws (the food a
// caught pig loses, where it flies), so a seed and the inputs give the same run every time.
// The pick-up sound's pitch keeps the C library's rand(): it changes nothing in play.
#pragma once

#include <cstdint>

// A permuted congruential generator (64-bit state, 32-bit output): small, fast, and the same
// sequence on every machine for a seed.
class Random {
  public:
    uint64_t state = 0;

    explicit Random(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    // Draws from 0 .. n - 1 (n > 0), as rand() % n did.
    int Draw(int n);
};

// Seeded by the play screen at the start of every level, and from a replay when one plays.
extern Random play_random;

// A seed for a new run: different on every call.
uint32_t random_fresh_seed();

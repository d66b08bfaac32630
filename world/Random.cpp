/*
 * Steps a 64-bit state and scrambles its previous value into 32 bits, so the seed alone fixes the
 * sequence.
 */
#include "world/Random.h"

#include <ctime>

namespace {
constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t INCREMENT = 1442695040888963407ULL; // odd: every state is visited
} // namespace

void Random::Seed(uint32_t seed) {
    state = 0;
    // Leaves the state at INCREMENT, to which the seed is added.
    Next();
    state += seed;
    Next();
}

uint32_t Random::Next() {
    const uint64_t old = state;
    state = old * MULTIPLIER + INCREMENT;
    const uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
    const uint32_t rot = uint32_t(old >> 59);
    // With rot 0 the mask turns a shift by 32, undefined for 32 bits, into 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Random::Draw(int n) {
    // A non-positive n gives 0 without advancing the state.
    return n > 0 ? int(Next() % uint32_t(n)) : 0;
}

uint32_t random_fresh_seed() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    static uint32_t calls = 0;
    Random mix(uint32_t(now.tv_nsec) ^ uint32_t(now.tv_sec) * 2654435761u ^ ++calls * 40503u);
    return mix.Next();
}

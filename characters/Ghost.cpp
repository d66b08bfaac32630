#include "characters/Ghost.h"

namespace {
// Grubbo's own colours at 40 % (102 of 255): seen through, so the live pig always reads as the
// player's.
constexpr SpriteTint GHOST_TINT{255, 255, 255, 102};
} // namespace

void Ghost::Start(const Replay& best) {
    run = best;
    pig = Pig();
    pig.silent = true;
    pig.animPos = best.pigAnim;
    next = 0;
    clock = 0;
    active = !run.frames.empty();
}

void Ghost::Stop() {
    active = false;
    run = Replay();
}

void Ghost::Follow(float levelTime) {
    while (active && next < run.frames.size()) {
        const ReplayFrame& f = run.frames[next];
        if (clock + f.dt > levelTime)
            return;
        clock += f.dt;
        next++;
        // Only the pig's own step: its food, the chaser and the level's end are not its own.
        if (!f.interrupted)
            pig.UpdatePig(f.dt, f.input);
    }
    active = false; // the best run is over
}

void Ghost::Draw(int camX, int camY) {
    if (!active)
        return;
    // The tint's alpha, with the blending the game keeps on, shows the scene through the pig.
    pig.Draw(nullptr, camX, camY, GHOST_TINT);
}

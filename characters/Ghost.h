// The ghost: the level's best run, played again beside the player as a translucent pig. It
// runs the recorded input through a pig of its own over the same terrain, in step with the
// level's clock, and touches nothing else: no food, no chaser, no sound, not the player's pig.
#pragma once

#include <cstddef>

#include "characters/Pig.h"
#include "characters/Replay.h"

// Off through the settings (or GRUBBO_GHOST=0): the play screen then shows no ghost.
extern bool ghost_enabled;

class Ghost {
  public:
    // Starts the run from the level's beginning; a replay with no frames shows nothing.
    void Start(const Replay& best);
    void Stop();
    bool Active() const { return active; }
    // Plays the recorded frames up to the level time (s); after the last one the ghost has
    // finished and is no longer shown.
    void Follow(float levelTime);
    // Translucent, over the level and under the two pigs.
    void Draw(int camX, int camY);
    const Pig& Body() const { return pig; }

  private:
    Replay run;
    Pig pig;
    size_t next = 0; // the first frame not yet played
    float clock = 0; // the recorded level clock after the frames played
    bool active = false;
};

// Frame pacing: the frame loop draws no more frames than the display shows. Vertical sync is
// asked of the driver where it offers it; where the flip does not wait for the display, the
// loop waits until the next frame is due at the display's refresh rate (60 Hz when unknown).
// Motion scales with the measured frame time, so play is the same at any rate.
#pragma once

#include <cstdint>

// False when the environment asks for the old unpaced loop (GRUBBO_UNPACED set, and not "0").
bool pacing_enabled();
// Called by setup_screen after each mode set, with the new context current: asks for vertical
// sync and learns the refresh rate. Prints one line about it.
void pacing_setup_display();
// The frame loop's flip (allegro_gl_flip), timed so pacing_wait knows whether it waited.
void pacing_flip();
// End of a frame: until the next frame is due, or only rest(1) when unpaced.
void pacing_wait();
// The frame loop's timer was read to leave time spent outside the frames out of the game (start-up,
// saving a screenshot): the next frame is due a whole period from now, so that it lasts one frame
// and its rate shows as the rate, not as the few microseconds since the timer was read.
void pacing_restart();
// Frames per second the loop aims at.
double pacing_rate();

// One decision of the wait, all times in the same clock's ticks: now, when this frame was due
// (0: nothing due yet), the frame period and how long the flip took.
struct PacingStep {
    bool sleep;      // wait until wakeAt
    int64_t wakeAt;  // when sleep
    int64_t nextDue; // when the following frame is due
};
PacingStep pacing_step(int64_t now, int64_t due, int64_t period, int64_t flipTook);

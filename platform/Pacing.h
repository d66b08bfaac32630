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
// Instead of pacing_flip, for a frame that left the picture on screen as it was: the clock
// paces it, as no flip waited for the display.
void pacing_no_flip();
// End of a frame: until the next frame is due, or only rest(1) when unpaced.
void pacing_wait();
// The frame loop's timer was read to leave time spent outside the frames out of the game (start-up,
// saving a screenshot): the next frame is due a whole period from now, so that it lasts one frame
// and its rate shows as the rate, not as the few microseconds since the timer was read.
void pacing_restart();
// Frames per second the loop aims at.
double pacing_rate();

// What the wait knows of the frame that has just been flipped, all times in one clock's ticks.
struct PacingFrame {
    int64_t now;       // right after the flip
    int64_t due;       // when this frame was due (0: nothing due yet)
    int64_t period;    // one frame at the display's refresh rate
    int64_t flipTook;  // how long the flip took
    int64_t sinceFlip; // from the previous flip's end to this one's (0: no previous flip)
    bool vsync;        // the driver took the request for vertical sync
};

// One decision of the wait.
struct PacingStep {
    bool sleep;      // wait until wakeAt
    int64_t wakeAt;  // when sleep
    int64_t nextDue; // when the following frame is due
};
// A slow flip is the display's wait only where vertical sync was granted and the flips come a
// period apart (a software rasteriser finishes the frame inside the flip, which says nothing
// of the display); otherwise the clock paces. After a late frame the next one makes up a
// little of the lateness at most, so no frame lasts much less than a period.
PacingStep pacing_step(const PacingFrame& frame);
// The least a frame lasts after a late one, in periods: 15/16.
constexpr int64_t PACING_CATCH_UP_DIVISOR = 16;

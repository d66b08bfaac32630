// Frame timer: real seconds between frames, with a long stall counted as almost nothing.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int> speed_counter; // ticks of the constant-rate mode not yet consumed

class Timer {
  public:
    Timer();
    virtual ~Timer() {}

    // Seconds since the previous call (or construction); more than 0.25 s counts as 0.001.
    // In the constant-rate mode it first waits for a tick of the interrupt.
    double TimeElapsed();
    void SetConstRate(int rate); // rate > 0 frames per second; other rates are ignored
    void SetVariableRate();
    void FixConstRate() {}

  private:
    int64_t frequency;
    int64_t lastCount;
    int variableRate;
    int constRate;
};

// The Allegro timer callback of the constant-rate mode: counts one tick.
void TimerUpdateFunction();

// The monotonic counter behind the timer, in ticks, and its ticks per second.
int64_t timer_counter();
int64_t timer_frequency();

// A frame's time from a counter difference: more than 0.25 s becomes 0.001 s, so a stall
// (loading, a mode switch, a dragged window) does not make the game jump.
double timer_frame_seconds(int64_t ticks, int64_t frequency);

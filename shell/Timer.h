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
    double TimeElapsed();
    void SetConstRate(int rate); // rate > 0 frames per second
    void SetVariableRate();
    void FixConstRate() {}

  private:
    int64_t frequency;
    int64_t lastCount;
    int variableRate;
    int constRate;
};

void TimerUpdateFunction();

// The monotonic counter behind the timer, in ticks, and its ticks per second.
int64_t timer_counter();
int64_t timer_frequency();

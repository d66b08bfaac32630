/*
 * Measures frame times from a steady clock; in constant-rate mode, TimeElapsed first waits until
 * Allegro's timer callback has raised speed_counter.
 */
#include "platform/Timer.h"

#include <allegro.h>
#include <chrono>

using Clock = std::chrono::steady_clock;

int64_t timer_counter() {
    return Clock::now().time_since_epoch().count();
}

int64_t timer_frequency() {
    // The period is seconds per tick, so its inverse is taken: 1/1000000000 gives 1000000000.
    return Clock::period::den / Clock::period::num;
}

double timer_frame_seconds(int64_t ticks, int64_t frequency) {
    const long double seconds = static_cast<long double>(ticks) / frequency;
    if (seconds > 0.25L)
        return 0.001f;
    return static_cast<double>(seconds);
}

Timer::Timer()
    : frequency(timer_frequency()), lastCount(timer_counter()), variableRate(1), constRate(0) {}

double Timer::TimeElapsed() {
    if (!variableRate) {
        // Ticks that piled up while the game was busy are consumed together.
        while (speed_counter.load() == 0)
            rest(0);
        speed_counter = 0;
    }
    const int64_t now = timer_counter();
    const double seconds = timer_frame_seconds(now - lastCount, frequency);
    // One reading ends this frame and starts the next, so no time falls between them.
    lastCount = now;
    return seconds;
}

void Timer::SetConstRate(int rate) {
    if (rate <= 0)
        return;
    variableRate = 0;
    constRate = rate;
    install_timer();
    install_int_ex(TimerUpdateFunction, BPS_TO_TIMER(rate));
}

void Timer::SetVariableRate() {
    // The interrupt stays installed and keeps counting; only the wait in TimeElapsed stops.
    variableRate = 1;
}

void TimerUpdateFunction() {
    speed_counter++;
}

#include <gtest/gtest.h>

#include <allegro.h>

#include "platform/Timer.h"

namespace {

// The constant-rate mode needs Allegro's timer, which needs the display harness.
TEST(TimerConstRate, PendingTicksAreConsumedTogether) {
    Timer timer;
    timer.SetConstRate(1); // one tick a second: none arrives while the test looks
    speed_counter = 5;     // the game was busy for five ticks
    EXPECT_LE(timer.TimeElapsed(), 0.25);
    EXPECT_EQ(speed_counter.load(), 0);

    EXPECT_LE(timer.TimeElapsed(), 0.25); // waits for the next tick, then consumes it
    EXPECT_EQ(speed_counter.load(), 0);

    timer.SetVariableRate(); // measuring again: the ticks keep counting, untouched
    speed_counter = 7;
    timer.TimeElapsed();
    EXPECT_GE(speed_counter.load(), 7);
}

TEST(TimerConstRate, TheCallbackCountsTicks) {
    speed_counter = 0;
    TimerUpdateFunction();
    TimerUpdateFunction();
    EXPECT_EQ(speed_counter.load(), 2);
    speed_counter = 0;
}

} // namespace

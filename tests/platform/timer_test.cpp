#include <gtest/gtest.h>

#include "platform/Timer.h"

namespace {

struct FrameCase {
    const char* what;
    int64_t ticks;
    int64_t frequency;
    double expected;
};

const FrameCase frame_cases[] = {
    {"no time at all", 0, 1000000000, 0.0},
    {"an ordinary frame", 16000000, 1000000000, 0.016},
    {"exactly the cap is kept", 250000000, 1000000000, 0.25},
    {"just over the cap is almost nothing", 250000001, 1000000000, double(0.001f)},
    {"a 0.3 s stall is almost nothing", 300000000, 1000000000, double(0.001f)},
    {"a stall of hours is almost nothing", 3600LL * 1000000000, 1000000000, double(0.001f)},
    {"a slow counter", 3, 10, double(0.001f)},
    {"a slow counter under the cap", 1, 4, 0.25},
};

TEST(TimerFrameSeconds, CapsLongFrames) {
    for (const FrameCase& c : frame_cases)
        EXPECT_DOUBLE_EQ(timer_frame_seconds(c.ticks, c.frequency), c.expected) << c.what;
}

TEST(Timer, MeasuresOnAMonotonicCounter) {
    EXPECT_GT(timer_frequency(), 0);
    const int64_t a = timer_counter();
    const int64_t b = timer_counter();
    EXPECT_LE(a, b);
}

TEST(Timer, SuccessiveCallsReturnSmallNonNegativeTimes) {
    Timer timer;
    for (int i = 0; i < 3; i++) {
        const double t = timer.TimeElapsed();
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 0.25);
    }
}

// A rate of zero or less would divide by zero in the tick period; such a call changes nothing,
// and the timer keeps measuring (a constant-rate timer would wait here for ticks forever).
TEST(Timer, RefusesRatesThatAreNotPositive) {
    for (int rate : {0, -1, -60}) {
        Timer timer;
        timer.SetConstRate(rate);
        EXPECT_LE(timer.TimeElapsed(), 0.25) << rate;
    }
}

} // namespace

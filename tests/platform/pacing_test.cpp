// Frame pacing: when the loop waits, and how a player asks for the old unpaced loop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Pacing.h"

TEST(Pacing, TheOldLoopIsAskedForByTheEnvironment) {
    struct Case {
        const char* value; // null: unset
        bool paced;
    } cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("GRUBBO_UNPACED", c.value, 1);
        else
            unsetenv("GRUBBO_UNPACED");
        EXPECT_EQ(pacing_enabled(), c.paced);
    }
    unsetenv("GRUBBO_UNPACED");
}

TEST(Pacing, FramesAreDueOnePeriodApartUnlessTheFlipWaited) {
    constexpr int64_t P = 1000; // one frame period in clock ticks
    struct Case {
        const char* what;
        int64_t now, due, flipTook;
        PacingStep want;
    } cases[] = {
        {"first frame: nothing due yet", 5000, 0, 10, {false, 0, 6000}},
        {"early: sleep until due", 5300, 6000, 10, {true, 6000, 7000}},
        {"a little late: no sleep, the next one catches up", 6400, 6000, 10, {false, 0, 7000}},
        {"a whole frame behind: start afresh", 7200, 6000, 10, {false, 0, 8200}},
        {"the flip waited for the display: nothing added", 5300, 6000, 400, {false, 0, 6300}},
        {"a short flip still counts as not waiting", 5300, 6000, 250, {true, 6000, 7000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PacingStep got = pacing_step(c.now, c.due, P, c.flipTook);
        EXPECT_EQ(got.sleep, c.want.sleep);
        if (c.want.sleep) {
            EXPECT_EQ(got.wakeAt, c.want.wakeAt);
        }
        EXPECT_EQ(got.nextDue, c.want.nextDue);
    }
}

// Frame pacing: when the loop waits, and how a player asks for the old unpaced loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

constexpr int64_t P = 1600; // one frame period in clock ticks
constexpr int64_t SHORTEST = P - P / PACING_CATCH_UP_DIVISOR;

TEST(Pacing, OnlyAFlipThatWaitedForVerticalSyncPacesTheLoop) {
    struct Case {
        const char* what;
        int64_t now, due, flipTook, sinceFlip;
        bool vsync;
        PacingStep want;
    } cases[] = {
        {"first frame: nothing due yet", 5000, 0, 10, 0, false, {false, 0, 5000 + P}},
        {"early: sleep until due", 5300, 6000, 10, P, false, {true, 6000, 6000 + P}},
        {"a little late: the next one catches up", 6050, 6000, 10, P, false, {false, 0, 6000 + P}},
        {"late: the next one lasts almost a period",
         6800,
         6000,
         10,
         P,
         false,
         {false, 0, 6800 + SHORTEST}},
        {"a whole frame behind: start afresh", 7700, 6000, 10, P, false, {false, 0, 7700 + P}},
        {"vertical sync, the flip waited a period after the last",
         5300,
         6000,
         800,
         P,
         true,
         {false, 0, 5300 + SHORTEST}},
        {"vertical sync, flips a period apart within an eighth",
         5300,
         6000,
         800,
         P + P / 8,
         true,
         {false, 0, 5300 + SHORTEST}},
        {"vertical sync, but a short flip did not wait",
         5300,
         6000,
         300,
         P,
         true,
         {true, 6000, 6000 + P}},
        {"vertical sync, but flips closer than a period",
         5300,
         6000,
         800,
         P / 2,
         true,
         {true, 6000, 6000 + P}},
        {"vertical sync, but a flip missed the next refresh",
         5300,
         6000,
         800,
         2 * P,
         true,
         {true, 6000, 6000 + P}},
        {"vertical sync, the first flip since the display was made",
         5300,
         6000,
         800,
         0,
         true,
         {false, 0, 5300 + SHORTEST}},
        // The software rasteriser: no vertical sync, the flip finishes the frame.
        {"no vertical sync: a slow flip says nothing",
         5300,
         6000,
         800,
         P,
         false,
         {true, 6000, 6000 + P}},
        {"no vertical sync: a flip longer than a period neither",
         5300,
         6000,
         2 * P,
         P,
         false,
         {true, 6000, 6000 + P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PacingStep got = pacing_step({c.now, c.due, P, c.flipTook, c.sinceFlip, c.vsync});
        EXPECT_EQ(got.sleep, c.want.sleep);
        if (c.want.sleep) {
            EXPECT_EQ(got.wakeAt, c.want.wakeAt);
        }
        EXPECT_EQ(got.nextDue, c.want.nextDue);
    }
}

// The loop run against a clock of its own: each frame's work, then a flip of the given length,
// then the wait. What a player sees in the fps text is the time from one frame's start to the
// next.
struct FrameStarts {
    std::vector<int64_t> starts;
};

FrameStarts simulate(bool vsync, const std::vector<int64_t>& work,
                     const std::vector<int64_t>& flip) {
    FrameStarts r;
    int64_t now = 64 * P, due = now + P, lastFlip = 0; // at a refresh, as pacing_restart leaves it
    for (size_t i = 0; i < work.size(); i++) {
        r.starts.push_back(now);
        now += work[i];
        int64_t took = flip[i % flip.size()];
        if (vsync) // the flip ends at the next refresh
            took = (now / P + 1) * P - now;
        now += took;
        const PacingStep s = pacing_step({now, due, P, took, lastFlip ? now - lastFlip : 0, vsync});
        lastFlip = now;
        if (s.sleep)
            now = std::max(now, s.wakeAt);
        due = s.nextDue;
    }
    return r;
}

TEST(Pacing, TheFrameRateStaysAtTheDisplaysWhateverTheFlipsTake) {
    struct Case {
        const char* what;
        bool vsync;
        std::vector<int64_t> flip; // ticks, in turn
        int lateEvery;             // every so many frames, one takes 1.5 periods of work
    } cases[] = {
        {"software rasteriser: flips of 5 to 14 ms at 60 Hz", false, {480, 1100, 1340, 700}, 0},
        {"software rasteriser: flips of 5 to 21 ms", false, {480, 1100, 2016, 700}, 0},
        {"software rasteriser with a late frame now and then", false, {480, 1100, 700}, 7},
        {"a quick flip without vertical sync", false, {10}, 0},
        {"a quick flip with a late frame now and then", false, {10}, 5},
        {"vertical sync that waits", true, {0}, 0},
        {"vertical sync with a late frame now and then", true, {0}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> work;
        for (int i = 0; i < 600; i++)
            work.push_back(c.lateEvery && i % c.lateEvery == c.lateEvery - 1 ? P * 3 / 2 : P / 8);
        const FrameStarts r = simulate(c.vsync, work, c.flip);
        for (size_t i = 1; i < r.starts.size(); i++) {
            const int64_t lasted = r.starts[i] - r.starts[i - 1];
            ASSERT_GE(lasted, SHORTEST) << "frame " << i << " was over after " << lasted;
        }
        // The average over a steady stretch, where every frame fits in a period.
        const bool fits =
            std::all_of(c.flip.begin(), c.flip.end(), [](int64_t f) { return f + P / 8 <= P; });
        if (!c.lateEvery && fits) {
            const double mean =
                double(r.starts.back() - r.starts[10]) / double(r.starts.size() - 11);
            EXPECT_NEAR(mean, double(P), P * 0.02);
        }
    }
}

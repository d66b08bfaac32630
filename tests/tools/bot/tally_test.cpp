// The person bot's report: the catches counted along a level, and the curve the levels make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tally.h"

namespace {

// Both counts use stretches of 2000 px. In the spread case 100 and 1900 fall in the first, 2100 in
// the second and 5000 to 5200 in the third, hence {2, 1, 3}.
TEST(BotTally, CountsCatchesByStretchAndFindsTheDensest) {
    struct Case {
        const char* name;
        std::vector<float> catches;
        int length;
        // A length that is no multiple of 2000 rounds up: 5000 px make three stretches. A catch
        // outside the level counts at the nearer end, so -5 and 12000 on 4000 px give {1, 1}.
        std::vector<int> histogram;
        int densest;
        float from;
    } cases[] = {
        {"none", {}, 5000, {0, 0, 0}, 0, 0},
        {"spread", {100, 1900, 2100, 5000, 5100, 5200}, 6000, {2, 1, 3}, 3, 5000},
        // 1900 and 2100 fall in two stretches but within 2000 px of each other.
        {"across a boundary", {1900, 2100, 3800, 9000}, 10000, {1, 2, 0, 0, 1}, 3, 1900},
        {"beyond the end", {-5, 12000}, 4000, {1, 1}, 1, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tally_histogram(c.catches, 2000, c.length), c.histogram);
        // No case expects -1, so the case without catches proves that the call itself writes 0.
        float from = -1;
        EXPECT_EQ(tally_densest(c.catches, 2000, &from), c.densest);
        EXPECT_EQ(from, c.from);
    }
}

// A run that is not finished counts as caught here; one that ran out of time cannot be built with
// this.
BotRun run(bool finished, float x, float time, int touches, float inView) {
    BotRun r;
    r.finished = finished;
    r.caught = !finished;
    r.x = x;
    r.time = time;
    r.touches = touches;
    r.chaserInView = inView;
    return r;
}

// 100 attempts at level n: `finished` reach the end, the rest are caught at the xs given in
// turn; the chaser on the screen for `onScreen` of each 50 s attempt; `touched` attempts
// touched once.
LevelTally tally(int n, int finished, float onScreen, int touched, const std::vector<float>& xs) {
    LevelTally t;
    t.level = n;
    for (int k = 0; k < 100; k++) {
        const bool done = k < finished;
        // Finished attempts come first, so the caught ones start at xs[0] and go round: 85
        // finished leave 15 catches, spread over four places as 4, 4, 4 and 3.
        const float x = done ? 36000 : xs[size_t(k - finished) % xs.size()];
        // Caught attempts have two touches each, so they add to the touched share: 96 finished
        // with 60 touched gives 64 touched attempts in 100.
        t.Add(run(done, x, 50, done ? (k < touched ? 1 : 0) : 2, 50 * onScreen));
    }
    t.rightAlone = run(false, 5000, 9.5f, 1, 2);
    return t;
}

// Catches at four places far apart.
const std::vector<float> spread = {6000, 14000, 22000, 30000};

// Finishing falls (96, 85, 70, 50 %) while the chaser's screen time rises (20, 30, 38, 45 %), so
// the unchanged curve has no fault and a case can break one rule alone.
std::vector<LevelTally> curve() {
    return {tally(0, 96, 0.2f, 60, spread), tally(1, 85, 0.3f, 60, spread),
            tally(2, 70, 0.38f, 60, spread), tally(3, 50, 0.45f, 60, spread)};
}

TEST(BotTally, TheLevelsMakeACurveOrSayWhereTheyMissIt) {
    struct Case {
        const char* name;
        void (*change)(std::vector<LevelTally>&);
        const char* fault; // nullptr: the curve is made
    } cases[] = {
        {"every figure met", [](std::vector<LevelTally>&) {}, nullptr},
        {"the first level is finished too rarely",
         [](std::vector<LevelTally>& t) { t[0] = tally(0, 88, 0.2f, 60, spread); },
         "level00.map is finished in 88 % of the attempts, under 90 %"},
        {"the first level hardly shows the chaser",
         [](std::vector<LevelTally>& t) { t[0] = tally(0, 96, 0.1f, 60, spread); },
         "level00.map shows the chaser 10 % of the time, under 15 %"},
        {"the chaser touches the pig in half the attempts only",
         [](std::vector<LevelTally>& t) { t[0] = tally(0, 100, 0.2f, 50, spread); },
         "level00.map: the chaser touches the pig in 50 % of the attempts, not over 50 %"},
        {"a later level as easy as the one before",
         [](std::vector<LevelTally>& t) { t[2] = tally(2, 85, 0.38f, 60, spread); },
         "level02.map is finished as often as level01.map or more (85 % against 85 %)"},
        {"a later level shows the chaser less",
         [](std::vector<LevelTally>& t) { t[3] = tally(3, 50, 0.35f, 60, spread); },
         "level03.map shows the chaser no more than level02.map (35 % against 38 %)"},
        {"the last level is too hard",
         [](std::vector<LevelTally>& t) { t[3] = tally(3, 30, 0.45f, 60, spread); },
         "level03.map is finished in 30 % of the attempts, under 40 %"},
        {"a level hard in one spot",
         [](std::vector<LevelTally>& t) {
             // The 15 catches go round these four places: the first three get 4 each and 30000
             // gets 3. The 12 lie between 13100 and 14700, inside one 2000 px window.
             t[1] = tally(1, 85, 0.3f, 60, {13100, 14700, 14000, 30000});
         },
         "level01.map: 12 of its 15 catches fall within 2000 px of x 13100"},
        {"holding right gets through",
         [](std::vector<LevelTally>& t) { t[2].rightAlone = run(true, 36000, 48, 0, 0); },
         "level02.map lets a pig that holds right alone through"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LevelTally> levels = curve();
        c.change(levels);
        const std::vector<std::string> faults = tally_curve_faults(levels, 3);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        // Each change must break one rule without touching its neighbours: 88 % for the first
        // level is under 90 % but still above the 85 % of the next.
        ASSERT_EQ(faults.size(), 1u) << faults.front();
        EXPECT_EQ(faults.front(), c.fault);
    }
    // Four catches in one spot are too few to call it a wall.
    std::vector<LevelTally> levels = curve();
    // 96 finished attempts leave 4 catches, all at x 9000.
    levels[0] = tally(0, 96, 0.2f, 60, {9000});
    EXPECT_TRUE(tally_curve_faults(levels, 3).empty());
}

TEST(BotTally, SharesAreOfTheAttemptsAndOfThePlayTime) {
    LevelTally t;
    t.Add(run(true, 36000, 40, 0, 10));
    // The screen share divides summed times, 10 + 5 s out of 40 + 10 s, rather than averaging the
    // two runs' own shares.
    t.Add(run(false, 8000, 10, 3, 5));
    EXPECT_FLOAT_EQ(t.FinishedShare(), 0.5f);
    EXPECT_FLOAT_EQ(t.OnScreenShare(), 15.0f / 50);
    EXPECT_FLOAT_EQ(t.TouchedShare(), 0.5f);
    EXPECT_FLOAT_EQ(t.TouchesPerRun(), 1.5f);
    // Only the caught run leaves its x here, and its 10 s do not change the 40 s of reachedTime.
    EXPECT_EQ(t.catches, std::vector<float>{8000});
    EXPECT_FLOAT_EQ(t.reachedTime, 40);
    EXPECT_FLOAT_EQ(LevelTally().OnScreenShare(), 0) << "no attempts: nothing to share";
}

} // namespace

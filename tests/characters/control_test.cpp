// The pig's keys, speed limit and end of level; its food and score.
#include "terrain.h"

#include <allegro.h>
#include <climits>
#include <string>

#include "characters/Pig.h"
#include "characters/PigTuning.h"
#include "screens/EndOfLevel.h"
#include "program/FrameLoop.h"
#include "world/Food.h"
#include "world/Level.h"
#include "platform/Settings.h"
#include "screens/Input.h"

namespace {

constexpr float DT = 0.01f;

using ControlTest = CharactersTest;

// The difference between two calls, one before and one after a drain, is the number of items lost.
int carried_total() {
    return player.carried[0] + player.carried[1] + player.carried[2] + player.carried[3];
}

TEST_F(ControlTest, HeldKeysBecomeIntentions) {
    // With both direction keys held, both intentions stay set but left wins the movement, hence
    // -2.5 and not 0.
    struct {
        bool left, right, space;
        float vx;
    } cases[] = {
        {false, false, false, 0},   {true, false, false, -2.5f}, {false, true, false, 2.5f},
        {true, true, false, -2.5f}, {false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.right << c.space);
        // A new pig for each case, otherwise the speed gained in the previous one would add to the
        // expected vx.
        player = Pig();
        player.x = 400;
        player.y = 600;
        player.wantJump = true; // cleared unless the key is held
        key[KEY_LEFT] = c.left;
        key[KEY_RIGHT] = c.right;
        key[KEY_SPACE] = c.space;
        EXPECT_EQ(player.UpdatePig(DT, input_read_pig()), PigOutcome::Running);
        EXPECT_EQ(player.wantLeft, c.left);
        EXPECT_EQ(player.wantRight, c.right);
        EXPECT_EQ(player.wantJump, c.space);
        EXPECT_NEAR(player.vx, c.vx, EPS);
        EXPECT_EQ(player.vy < 0, c.space) << "a held jump key jumps from the ground";
    }
}

// The pig answers to the keys the player bound, and no longer to the defaults they replaced.
TEST_F(ControlTest, BoundKeysSteerThePig) {
    // The bindings are global, so the copy is put back at the end for the tests that follow. The
    // checks in between are EXPECTs, which carry on after a failure; an ASSERT would return before
    // the restore.
    const Settings saved = settings;
    settings.bindings.keys[BIND_LEFT] = KEY_A;
    settings.bindings.keys[BIND_RIGHT] = KEY_D;
    settings.bindings.keys[BIND_JUMP] = KEY_W;
    struct {
        const char* what;
        int held;
        bool left, right, jump;
    } cases[] = {{"A", KEY_A, true, false, false},
                 {"D", KEY_D, false, true, false},
                 {"W", KEY_W, false, false, true},
                 {"the left arrow", KEY_LEFT, false, false, false},
                 {"the right arrow", KEY_RIGHT, false, false, false},
                 {"Space", KEY_SPACE, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes all six keys each time, so the key held in the previous case is released and
        // exactly one is down.
        for (int k : {KEY_A, KEY_D, KEY_W, KEY_LEFT, KEY_RIGHT, KEY_SPACE})
            key[k] = k == c.held;
        const PigInput in = input_read_pig();
        EXPECT_EQ(in.left, c.left);
        EXPECT_EQ(in.right, c.right);
        EXPECT_EQ(in.jump, c.jump);
    }
    for (int k : {KEY_A, KEY_D, KEY_W, KEY_LEFT, KEY_RIGHT, KEY_SPACE})
        key[k] = 0;
    settings = saved;
}

// The limit applies to the speed after acceleration, not before. From 1 below the limit, one step
// adds 2.5 and would end 1.5 above it, so the result is cut to the limit; from 50 below, the same
// 2.5 is kept whole. The cases starting beyond the limit are brought back to it within a single
// step.
TEST_F(ControlTest, SpeedIsLimitedAfterTheStep) {
    terrain_flat(4000, 600);
    struct {
        float vx0;
        bool left, right;
        float vx;
    } cases[] = {{PIG_SPEED_LIMIT + 10, false, true, PIG_SPEED_LIMIT},
                 {-PIG_SPEED_LIMIT - 50, true, false, -PIG_SPEED_LIMIT},
                 {PIG_SPEED_LIMIT - 1, false, true, PIG_SPEED_LIMIT},
                 {PIG_SPEED_LIMIT - 50, false, true, PIG_SPEED_LIMIT - 50 + PIG_RUN_ACCEL * DT},
                 {1 - PIG_SPEED_LIMIT, true, false, -PIG_SPEED_LIMIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.vx0);
        player = Pig();
        player.x = 400;
        player.y = 600;
        player.vx = c.vx0;
        key[KEY_LEFT] = c.left;
        key[KEY_RIGHT] = c.right;
        player.UpdatePig(DT, input_read_pig());
        EXPECT_NEAR(player.vx, c.vx, EPS);
    }
}

TEST_F(ControlTest, TheLevelEndsPastFourNMinusSixteen) {
    // 200 columns: the line is at 784, the right bound at 796.
    struct {
        // The comparison is strict: 784 still runs, 784.5 completes. Position is tested after the
        // move: from 783 at 200 px/s, a step of 0.01 s covers about 2 px and crosses the line.
        float x0, vx0;
        bool complete;
    } cases[] = {{784, 0, false}, {784.5f, 0, true}, {783, 200, true}, {700, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x0);
        player = Pig();
        player.x = c.x0;
        player.y = 600;
        player.vx = c.vx0;
        // Emptied first, so that a screen found in the list afterwards could only have come from
        // UpdatePig.
        activeScreens.clear();
        const PigOutcome outcome = player.UpdatePig(DT, input_read_pig());
        EXPECT_EQ(outcome, c.complete ? PigOutcome::LevelComplete : PigOutcome::Running);
        EXPECT_TRUE(activeScreens.empty()) << "the play screen switches, not the pig";
    }
}

// With no columns the formula puts the line at 4 * 0 - 16 = -16, which a pig at x = 0 is already
// past, so an empty level needs its own exception.
TEST_F(ControlTest, ALevelWithNoColumnsNeverEnds) {
    level->Reset();
    player.x = 0;
    key[KEY_RIGHT] = 1;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(player.UpdatePig(DT, input_read_pig()), PigOutcome::Running);
    EXPECT_TRUE(activeScreens.empty());
}

TEST_F(ControlTest, GainingFoodCountsItAndScores) {
    const int points[4] = {100, 280, 40, 500};
    for (int kind = 0; kind < 4; kind++) {
        SCOPED_TRACE(kind);
        player = Pig();
        player.score = 10;
        // Gained twice to show that the count and the score add up rather than being set: kind 1
        // gives 10 + 2 * 280 = 570. The other three counts must stay at 0.
        player.GainItem(kind);
        player.GainItem(kind);
        EXPECT_EQ(player.score, 10 + 2 * points[kind]);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(player.carried[k], k == kind ? 2 : 0);
    }
}

// A crafted level of millions of carrots: the score stops at the largest value, never wraps.
TEST_F(ControlTest, TheScoreSaturatesInsteadOfOverflowing) {
    // Covers both ends of the range. INT_MAX - 500 plus 500 lands exactly on the maximum without
    // being cut, and a score already at the maximum can still go down.
    struct Case {
        int score, points, expected;
    } cases[] = {
        {INT_MAX - 100, 500, INT_MAX}, {INT_MAX, 500, INT_MAX},
        {INT_MAX - 500, 500, INT_MAX}, {INT_MAX, -125, INT_MAX - 125},
        {INT_MIN + 10, -125, INT_MIN}, {1000, -125, 875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " + " + std::to_string(c.points));
        EXPECT_EQ(score_add(c.score, c.points), c.expected);
    }
    player = Pig();
    player.score = INT_MAX - 300;
    // The number carried goes on rising after the score has reached its ceiling.
    for (int i = 0; i < 3; i++)
        player.GainItem(FOOD_CARROT);
    EXPECT_EQ(player.score, INT_MAX);
    EXPECT_EQ(player.carried[FOOD_CARROT], 3);
}

TEST_F(ControlTest, LosingFoodTakesAQuarterOfItsPointsAndThrowsItBack) {
    // A quarter of the 100, 280, 40 and 500 points earned by gaining each kind, so losing kind 1
    // leaves 1000 - 70 = 930.
    const int lost[4] = {25, 70, 10, 125};
    for (int kind = 0; kind < 4; kind++) {
        SCOPED_TRACE(kind);
        terrain_flat(200, 600);
        player = Pig();
        player.x = 400.7f;
        player.y = 599.6f;
        player.score = 1000;
        player.carried[kind] = 1;
        // Static, hence shared by all pigs and not cleared by assigning a new one; time left from
        // an earlier case would shift the number of losses.
        Pig::lossTime = 0;
        // One and a half intervals pay for exactly one loss, with half an interval left over.
        player.LoseItem(1.5f * LOSS_INTERVAL);
        EXPECT_EQ(carried_total(), 0) << "the search wraps round to the one kind carried";
        EXPECT_EQ(player.score, 1000 - lost[kind]);
        // ASSERT, because front() on an empty container is undefined. The thrown item takes the
        // pig's position with the fraction cut off: 400.7 becomes 400 and 599.6 becomes 599.
        ASSERT_EQ(level->food.size(), 1u);
        const Food* a = level->food.front();
        EXPECT_EQ(a->kind, kind);
        EXPECT_FALSE(a->collectable);
        EXPECT_EQ(a->x, 400);
        EXPECT_EQ(a->y, 599);
    }
}

TEST_F(ControlTest, ContactTimeTurnsIntoLossesAtSixHundredPerSecond) {
    // One interval is 1/600 s, about 0.00167. Two calls of 0.001 make 0.002: one loss, with
    // 0.00033 kept. A call of 0.01 would pay for six losses, but with two items carried the third
    // interval finds nothing and the drain stops there, keeping 0.005. With nothing carried it
    // stops after the first, keeping about 0.0083.
    struct {
        const char* name;
        int carried[4];
        float calls[2]; // 0: no second call
        int left[4];
        float remainder;
    } cases[] = {
        {"a remainder carries over",
         {3, 0, 0, 0},
         {0.001f, 0.001f},
         {2, 0, 0, 0},
         0.002f - LOSS_INTERVAL},
        {"two of one kind in one call",
         {0, 0, 5, 0},
         {0.0042f, 0},
         {0, 0, 3, 0},
         0.0042f - 2 * LOSS_INTERVAL},
        {"a drain past empty keeps the rest",
         {2, 0, 0, 0},
         {0.01f, 0},
         {0, 0, 0, 0},
         0.01f - 3 * LOSS_INTERVAL},
        {"nothing carried: one interval taken",
         {0, 0, 0, 0},
         {0.01f, 0},
         {0, 0, 0, 0},
         0.01f - LOSS_INTERVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terrain_flat(200, 600);
        player = Pig();
        player.x = 400;
        player.y = 600;
        player.score = 1000;
        for (int k = 0; k < 4; k++)
            player.carried[k] = c.carried[k];
        const int before = carried_total();
        Pig::lossTime = 0;
        for (float dt : c.calls)
            if (dt > 0)
                player.LoseItem(dt);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(player.carried[k], c.left[k]) << "kind " << k;
        // Each item lost must appear in the level as one piece of food, which holds only if the
        // case began with none there.
        EXPECT_EQ(level->food.size(), size_t(before - carried_total()));
        EXPECT_NEAR(Pig::lossTime, c.remainder, 1e-6f);
    }
}

TEST_F(ControlTest, LostKindsAreDrawnAtRandomAndScoredEach) {
    player.x = 400;
    player.y = 600;
    // A drain of 0.5 s takes about 300 items, so with 1000 of each no kind can run out and distort
    // the draw.
    for (int& c : player.carried)
        c = 1000;
    player.score = 100000;
    player.LoseItem(0.5f);
    int points = 0;
    const int quarter[4] = {25, 70, 10, 125};
    for (int k = 0; k < 4; k++) {
        // The split between kinds is random, so the expected score is worked out from what
        // actually went. The sum must match exactly, as each loss is charged at its own kind's
        // quarter.
        const int lost = 1000 - player.carried[k];
        EXPECT_GT(lost, 0) << "kind " << k;
        points += lost * quarter[k];
    }
    // One item of tolerance, since lossTime is not reset in this test and repeated float
    // subtraction may round across an interval.
    EXPECT_NEAR(4000 - carried_total(), 300, 1);
    EXPECT_EQ(player.score, 100000 - points);
}

} // namespace

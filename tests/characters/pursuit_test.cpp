// The chaser: where it steers, when it jumps, its clock, its hold and what its touch does.
#include "terrain.h"

#include <allegro.h>

#include "characters/Pig.h"
#include "characters/PigTuning.h"
#include "screens/Cutscene.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"
#include "world/Level.h"

namespace {

// Places the chaser at a chosen offset from the pig, runs its update once, or twice where the
// second frame matters, and checks steering, jumping, speed and the returned outcome. Both pigs,
// the play clock and the list of active screens are globals, so place() has to run before a test
// adjusts any of the pigs' state. The play clock is passed in separately and decides whether the
// chaser is held and whether its touch counts.
constexpr float DT = 0.01f;

using PursuitTest = CharactersTest;

// The pig stands at (4000, 600) on a flat level 8000 px wide; the chaser is placed from it.
void place(float dx, float dy, float vx = 0) {
    // The level is wide enough, at 4 px a column, that offsets of 3000 px to either side stay
    // clear of its bounds.
    terrain_flat(2000, 600);
    // A new pig carries nothing and has no score, so food from an earlier case cannot soften a
    // catch.
    player = Pig();
    player.x = 4000;
    player.y = 600;
    chaser = Pig(true);
    chaser.x = player.x + dx;
    chaser.y = player.y + dy;
    chaser.vx = vx;
    // Emptied so that a later check for no screens speaks about this case alone.
    activeScreens.clear();
}

TEST_F(PursuitTest, SteersTowardsThePigAndLeftWhenLevel) {
    struct {
        float dx;
        bool left;
    } cases[] = {{-100, false}, {100, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // 300 px up, the ground cannot push the chaser sideways.
        place(c.dx, -300);
        chaser.UpdateChaser(DT, player, game.playTime);
        EXPECT_EQ(chaser.wantLeft, c.left);
        EXPECT_EQ(chaser.wantRight, !c.left);
    }
}

TEST_F(PursuitTest, JumpsWhenSlowAndThePigIsOutOfReach) {
    struct {
        const char* name;
        float dx, dy, vx;
        // y grows downwards, so a positive dy puts the chaser below the pig. It jumps only while
        // closing in at less than 250, and when it is more than 64 px to the right of the pig or
        // more than 64 px below it. Being far to the left or above does not count.
        bool jump;
    } cases[] = {
        {"right of the pig, closing in", 65, 0, -100, true},
        {"exactly 64 to the right", 64, 0, -100, false},
        {"exactly at the speed limit for jumps", 100, 0, -250, false},
        {"just under it", 100, 0, -249.9f, true},
        {"at rest", 100, 0, 0, false},
        {"moving away", 100, 0, 100, false},
        {"below the pig, closing in", -100, 65, 100, true},
        {"exactly 64 below", -100, 64, 100, false},
        {"above the pig", -100, -65, 100, false},
        {"left of the pig: not out of reach", -100, 0, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.dx, c.dy, c.vx);
        chaser.UpdateChaser(DT, player, game.playTime);
        EXPECT_EQ(chaser.wantJump, c.jump);
    }
}

TEST_F(PursuitTest, RunsOnAFasterClockAndDoublesItFarBehind) {
    // High in the air, the gain in falling speed shows the time the step was given.
    struct {
        float dx;
        float clock;
    } cases[] = {{-100, CHASER_CLOCK},
                 {-CATCH_UP_DISTANCE, CHASER_CLOCK},
                 {-CATCH_UP_DISTANCE - 0.5f, 2 * CHASER_CLOCK},
                 {3000, 2 * CHASER_CLOCK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        place(c.dx, -5000);
        chaser.UpdateChaser(DT, player, game.playTime);
        // The chaser starts with no falling speed, so vy is gravity times the time it was given,
        // and the clock factor can be read off it.
        EXPECT_NEAR(chaser.vy, GRAVITY * c.clock * DT, EPS);
    }
}

TEST_F(PursuitTest, SpeedIsLimited) {
    struct {
        // The first two cases accelerate beyond the limit and are cut back to it on either side.
        // The third stays below it and must gain its full acceleration, so the limit cannot take
        // effect too early.
        float dx, vx0, vx;
    } cases[] = {{-3000, 1000, CHASER_SPEED_LIMIT},
                 {3000, -1000, -CHASER_SPEED_LIMIT},
                 {-100, 930, 930 + CHASER_RUN_ACCEL * CHASER_CLOCK * DT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vx0);
        place(c.dx, -300, c.vx0);
        chaser.UpdateChaser(DT, player, game.playTime);
        EXPECT_NEAR(chaser.vx, c.vx, EPS);
    }
}

TEST_F(PursuitTest, CatchingAnEmptyHandedPigEndsTheGame) {
    // A zero time step keeps both where they were put.
    struct {
        const char* name;
        float dx, dy, clock;
        bool caught;
    } cases[] = {
        {"close", 15, 0, 6, true},
        {"exactly 16 to the right", 16, 0, 6, false},
        {"exactly 16 to the left", -16, 0, 6, false},
        {"exactly 16 below", 0, 16, 6, false},
        {"just within above", 0, -15.9f, 6, true},
        {"at exactly 5 s", 0, 0, 5, false},
        {"just after 5 s", 0, 0, 5.01f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are raised by the same 300 px, which leaves the offset between them at dy.
        place(c.dx, c.dy - 300);
        player.y -= 300; // both in the air, clear of the ground
        game.playTime = c.clock;
        const PigOutcome outcome = chaser.UpdateChaser(0, player, game.playTime);
        EXPECT_EQ(outcome, c.caught ? PigOutcome::Caught : PigOutcome::Running);
        EXPECT_TRUE(activeScreens.empty()) << "the play screen switches, not the chaser";
    }
}

TEST_F(PursuitTest, ContactDrainsFoodAndOnlyTheNextEmptyFrameEndsTheGame) {
    place(0, -300);
    player.y -= 300;
    player.carried[1] = 1;
    player.score = 500;
    // The pig still has food when it is touched, so this frame costs it the one item and 70 points
    // but not the game.
    EXPECT_EQ(chaser.UpdateChaser(DT, player, game.playTime), PigOutcome::Running);
    EXPECT_EQ(player.carried[1], 0);
    EXPECT_EQ(player.score, 430);
    EXPECT_TRUE(activeScreens.empty());
    // The pig is not stepped and the chaser drifts far less than 16 px, so they still touch, now
    // with nothing left to take.
    EXPECT_EQ(chaser.UpdateChaser(DT, player, game.playTime), PigOutcome::Caught);
}

TEST_F(PursuitTest, ContactDoesNothingWithinTheFirstFiveSeconds) {
    place(0, -300);
    player.y -= 300;
    player.carried[0] = 5;
    game.playTime = 4.9f;
    EXPECT_EQ(chaser.UpdateChaser(DT, player, game.playTime), PigOutcome::Running);
    EXPECT_EQ(player.carried[0], 5);
}

TEST_F(PursuitTest, HeldAboveTheLevelForTheFirstThreeSeconds) {
    struct {
        float clock;
        bool held;
    } cases[] = {{0, true}, {2.99f, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        place(-1000, -300);
        game.playTime = c.clock;
        chaser.UpdateChaser(DT, player, game.playTime);
        if (c.held) {
            EXPECT_EQ(chaser.y, HOLD_Y);
            EXPECT_EQ(chaser.vx, 0);
            EXPECT_EQ(chaser.vy, 0);
            // The pig stands at 4000 and the chaser was placed 1000 px to its left.
            EXPECT_NEAR(chaser.x, 3000, EPS) << "its travel is undone";
        } else {
            // The move comes before gravity, so the first free step changes vy but not yet y.
            EXPECT_EQ(chaser.y, 300);
            EXPECT_GT(chaser.vy, 0) << "falls under gravity";
            EXPECT_GT(chaser.x, 3000);
        }
    }
}

} // namespace

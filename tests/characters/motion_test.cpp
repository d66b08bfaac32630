// The physics step both characters share: steering, landing, ground following, bounds.
#include "terrain.h"

#include <allegro.h>

#include "characters/Pig.h"
#include "world/Level.h"

namespace {

// Puts a pig into a known state, runs one short physics step on it and compares speed, position
// and animation with figures worked out by hand. A few tests call the jump, the restart or the
// sound helpers directly instead. The pigs and the level are globals shared through the fixture,
// so the table loops rebuild what a case depends on before stepping. The expected figures pin the
// order inside a step: steering or friction changes vx first, the pig then moves, and gravity
// joins vy last, after any jump or bounce.
constexpr float DT = 0.01f;

using MotionTest = CharactersTest;

// vx0 and facing0 are the state before the step, vx and facing the state expected after it. A
// facing of 1 means left.
struct SteerCase {
    const char* name;
    bool pig; // player, else the chaser
    int ground;
    float vx0;
    int facing0;
    bool left, right;
    float vx;
    int facing;
};

TEST_F(MotionTest, SteeringAcceleratesTurnsAndBrakes) {
    // The figures follow from rates times DT. On grass the pig gains 250 * 0.01 = 2.5, the chaser
    // 3.75, and a turn 7.5 for both. Friction takes a share of the speed, 100 * 0.0125 = 1.25, and
    // a remainder of about 1 or less becomes 0: 1.01 shrinks to 0.997 and stops, 1.03 to 1.017 and
    // rolls on. Ice leaves a quarter of the turn (1.875) and 0.35 of the run (0.875), and has no
    // friction.
    const SteerCase cases[] = {
        {"pig from rest to the right", true, GROUND_GRASS, 0, 0, false, true, 2.5f, 0},
        {"pig from rest to the left", true, GROUND_GRASS, 0, 0, true, false, -2.5f, 1},
        {"pig turns left", true, GROUND_GRASS, 100, 0, true, false, 92.5f, 1},
        {"pig turns right", true, GROUND_GRASS, -100, 1, false, true, -92.5f, 0},
        {"pig runs on", true, GROUND_GRASS, 100, 0, false, true, 102.5f, 0},
        {"both held steer left", true, GROUND_GRASS, 100, 0, true, true, 92.5f, 1},
        {"both held from rest", true, GROUND_GRASS, 0, 0, true, true, -2.5f, 1},
        {"a turn may cross zero", true, GROUND_GRASS, -3, 1, false, true, 4.5f, 0},
        {"chaser from rest", false, GROUND_GRASS, 0, 0, false, true, 3.75f, 0},
        {"chaser turns like the pig", false, GROUND_GRASS, -100, 1, false, true, -92.5f, 0},
        {"friction keeps the facing", true, GROUND_GRASS, 100, 1, false, false, 98.75f, 1},
        {"friction to the left", true, GROUND_GRASS, -100, 0, false, false, -98.75f, 0},
        {"slow enough to stop", true, GROUND_GRASS, 1.01f, 0, false, false, 0, 0},
        {"just too fast to stop", true, GROUND_GRASS, 1.03f, 0, false, false, 1.017125f, 0},
        {"ice: pig turns", true, GROUND_ICE, 100, 0, true, false, 98.125f, 1},
        {"ice: pig runs", true, GROUND_ICE, 100, 0, false, true, 100.875f, 0},
        {"ice: chaser turns", false, GROUND_ICE, -100, 1, false, true, -98.125f, 0},
        {"ice: chaser runs", false, GROUND_ICE, 100, 0, false, true, 101.3125f, 0},
        {"ice: no friction", true, GROUND_ICE, 100, 0, false, false, 100, 0},
        {"ice: still stops", true, GROUND_ICE, -1, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terrain_flat(200, 600, c.ground);
        Pig& p = c.pig ? player : chaser;
        // The constructor flag makes a chaser, and a fresh object clears what the previous case
        // left in this global.
        p = Pig(!c.pig);
        p.x = 400;
        p.y = 600;
        p.vx = c.vx0;
        p.facingLeft = c.facing0;
        p.wantLeft = c.left;
        p.wantRight = c.right;
        p.UpdateGeneric(DT, player.x);
        EXPECT_NEAR(p.vx, c.vx, EPS);
        EXPECT_EQ(p.facingLeft, c.facing);
        EXPECT_NEAR(p.y, 600, EPS) << "stays on flat ground";
    }
}

TEST_F(MotionTest, TurningUsesTheTurnRateUntilTheSpeedChangesSign) {
    player.x = 400;
    player.y = 300; // in the air, where sinking cannot push back
    player.vx = -20;
    player.wantRight = true;
    // Three steps add 7.5 each, the third carrying -5 across zero to 2.5. From there the pig
    // already moves the way it steers, so the fourth adds only 2.5.
    const float expected[] = {-12.5f, -5, 2.5f, 5};
    for (float vx : expected) {
        player.UpdateGeneric(DT, player.x);
        EXPECT_NEAR(player.vx, vx, EPS);
    }
}

// vx0, y0 and vy0 go in; vx, vy and animPos are expected after one step that ends on the surface
// at 600.
struct LandingCase {
    const char* name;
    float vx0, y0, vy0;
    float vx, vy, animPos;
};

// Falling at 2000 from 590 reaches 610, so the pig is 10 px deep and is lifted back to 600. The
// depth pushes vx by 20 to the right, or brakes a move to the right by 22.5. The bounce turns 2000
// into -700 and gravity adds 12.5, giving -687.5. The last case moves up to 604: 4 px deep give a
// push of 8, and vy only gains gravity. animPos advances by a thousandth of the new vx.
TEST_F(MotionTest, SinkingPushesSidewaysAndFallingBounces) {
    // Ice, so friction leaves the horizontal reaction alone.
    const LandingCase cases[] = {
        {"landing at rest is pushed right", 0, 590, 2000, 20, -687.5f, 0.02f},
        {"landing moving left is slowed", -100, 590, 2000, -80, -687.5f, -0.08f},
        {"landing moving right is braked harder", 100, 590, 2000, 77.5f, -687.5f, 0.0775f},
        {"rising out of the ground does not bounce", 0, 605, -100, 8, -87.5f, 0.008f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terrain_flat(200, 600, GROUND_ICE);
        player = Pig();
        player.x = 400;
        player.vx = c.vx0;
        player.y = c.y0;
        player.vy = c.vy0;
        player.UpdateGeneric(DT, player.x);
        EXPECT_NEAR(player.vx, c.vx, EPS);
        EXPECT_NEAR(player.vy, c.vy, EPS);
        EXPECT_NEAR(player.y, 600, EPS);
        EXPECT_NEAR(player.animPos, c.animPos, 1e-5f);
    }
}

// drop is how far the ground beyond the step lies below 600; follows tells whether the pig is set
// down on it within the same step.
struct FollowCase {
    int kind;
    int drop;
    bool follows;
};

TEST_F(MotionTest, GroundFollowingDependsOnTheKindBelow) {
    // Each kind appears with its last followed drop and the first that is too deep. The unlisted
    // kind 9 has the same limit as grass.
    const FollowCase cases[] = {
        {GROUND_GRASS, 63, true}, {GROUND_GRASS, 64, false}, {GROUND_ICE, 3, true},
        {GROUND_ICE, 4, false},   {GROUND_HAY, 15, true},    {GROUND_HAY, 16, false},
        {GROUND_WOOD, 15, true},  {GROUND_WOOD, 16, false},  {9, 63, true},
        {9, 64, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", drop " << c.drop);
        terrain_flat(200, 600);
        terrain_span(100, 199, 600 + c.drop, c.kind);
        player = Pig();
        player.x = 399; // the step crosses into column 100
        player.y = 600;
        player.vx = 200;
        player.UpdateGeneric(DT, player.x);
        // Had the pig stayed in column 99, the height below would say nothing about following, so
        // the case stops here.
        ASSERT_GE(player.x, 400);
        // A pig that does not follow is still at 600, because it had no falling speed when it
        // moved; gravity shows in y from the next step on.
        EXPECT_NEAR(player.y, c.follows ? 600 + c.drop : 600, EPS);
    }
}

TEST_F(MotionTest, AJumpRequestSuppressesGroundFollowingEvenWhenItFails) {
    struct {
        bool jump;
        float y;
    } cases[] = {{false, 620}, {true, 606}};
    // Both cases cross the same 20 px drop. Without the request the pig is set down at 620. With
    // it the pig stays at 606, although 6 px is beyond the jump limit and no jump happens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump ? "jump requested" : "no jump");
        terrain_flat(200, 600);
        terrain_span(100, 199, 620);
        player = Pig();
        player.x = 399;
        player.y = 606; // sunk too deep to jump, yet counted as standing
        player.vx = 200;
        player.wantJump = c.jump;
        player.UpdateGeneric(DT, player.x);
        EXPECT_NEAR(player.y, c.y, EPS);
        EXPECT_NEAR(player.vy, 12.5f, EPS) << "no jump, only gravity";
    }
}

TEST_F(MotionTest, JumpOnlyWithinFivePixelsOfTheSurface) {
    struct {
        float offset;
        // The limit is exclusive on both sides of the surface: 4.9 px jumps, 5 px does not.
        bool jumps;
    } cases[] = {{-4.9f, true}, {-5, false}, {4.9f, true}, {5, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        player = Pig();
        player.x = 400;
        player.y = 600 + c.offset;
        player.Jump(player.x);
        // A refused jump must leave vy as it was, here the 0 of a new pig.
        EXPECT_EQ(player.vy, c.jumps ? JUMP_SPEED : 0.0f);
    }
}

TEST_F(MotionTest, AGroundedJumpLeavesTheGroundAtOnce) {
    player.x = 400;
    player.y = 600;
    player.wantJump = true;
    player.UpdateGeneric(DT, player.x);
    // The jump sets vy to -750 before the move, so the same step already rises by 7.5 px. Gravity
    // then takes the speed to -737.5.
    EXPECT_NEAR(player.vy, -737.5f, EPS);
    EXPECT_NEAR(player.y, 592.5f, EPS);
}

TEST_F(MotionTest, JumpSoundFadesAndPansWithTheDistanceToThePig) {
    struct {
        float d;
        int volume, pan;
    } cases[] = {{0, 255, 127},    {30, 253, 128},  {-30, 253, 125}, {250, 245, 137},
                 {3200, 127, 255}, {-3200, 127, 0}, {10000, 0, 255}, {-10000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.d);
        EXPECT_EQ(pig_jump_volume(c.d), c.volume);
        EXPECT_EQ(pig_jump_pan(c.d), c.pan);
    }
}

TEST_F(MotionTest, BoundsHoldXButKeepTheSpeed) {
    struct {
        float x0, vx0, dt;
        float x;
    } cases[] = {
        {795, 500, DT, 796},      // right bound 4 * (200 - 1)
        {13, -500, DT, 12},       // left bound
        {400, 100000, 0.1f, 796}, // carried far past the last column
        {-1000, 0, DT, 12},       // left of the first column
        {0, 0, DT, 12},           // where Restart puts everyone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x0 << " at " << c.vx0);
        // Ice has no friction, so any change of vx could only come from the bound.
        terrain_flat(200, 600, GROUND_ICE);
        player = Pig();
        player.x = c.x0;
        player.y = 600;
        player.vx = c.vx0;
        player.UpdateGeneric(c.dt, player.x);
        // Exact comparison is right here, since the bound assigns its value instead of computing
        // it.
        EXPECT_EQ(player.x, c.x);
        EXPECT_EQ(player.vx, c.vx0);
    }
}

TEST_F(MotionTest, WithoutColumnsTheStepNeitherReadsTheLevelNorBoundsIt) {
    // The level without columns has to come first: Reset needs a living object, and the second
    // round deletes it.
    for (bool noLevel : {false, true}) {
        SCOPED_TRACE(noLevel ? "no level object" : "level with no columns");
        if (noLevel) {
            delete level;
            level = nullptr;
        } else {
            level->Reset();
        }
        player = Pig();
        player.x = -50;
        player.y = 100;
        player.vx = 10;
        player.wantJump = true;
        player.UpdateGeneric(DT, player.x);
        // With no ground to ask, friction is that of grass: 10 loses 0.125 and moves the pig by
        // 9.875 * DT. The x of -50 is not pulled to the left bound either.
        EXPECT_NEAR(player.x, -50 + 9.875f * DT, EPS);
        EXPECT_NEAR(player.y, 100, EPS);
        EXPECT_NEAR(player.vy, 12.5f, EPS) << "no jump, only gravity";
    }
}

TEST_F(MotionTest, RestartKeepsScoreAndAnimationAndRecordsTheScore) {
    player.x = 300;
    player.y = 200;
    player.vx = player.vy = 50;
    player.angle = 0.3f;
    player.facingLeft = 1;
    player.score = 1234;
    player.animPos = 7.5f;
    player.carried[2] = 4;
    player.wantRight = true;
    player.Restart();
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 0);
    EXPECT_EQ(player.vx, 0);
    EXPECT_EQ(player.vy, 0);
    EXPECT_EQ(player.angle, 0);
    EXPECT_EQ(player.facingLeft, 0);
    EXPECT_EQ(player.carried[2], 0);
    EXPECT_EQ(player.score, 1234);
    // The score carried into the level is stored as its starting score, while the running score
    // stays.
    EXPECT_EQ(player.levelStartScore, 1234);
    EXPECT_EQ(player.animPos, 7.5f);
    EXPECT_TRUE(player.wantRight);
}

} // namespace

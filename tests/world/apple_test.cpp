/*
 * Checks how food moves, homes in on the pig and is eaten, first one Apple::Update at a time and
 * then through a Level. Update finds the pig through the global player, so tests of motion call
 * place_pig first and set up the item's fields by hand. The level tests cover removal and scoring
 * within one frame, and the speed and direction of thrown items.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "characters/Player.h"
#include "world/Apple.h"
#include "world/Level.h"

namespace {

constexpr float PIG_X = 1000, PIG_Y = 700; // the target point is 32 px above the pig

// player is shared by the tests in this program, so each one that depends on the pig's position
// sets it again.
void place_pig() {
    player.x = PIG_X;
    player.y = PIG_Y;
}

// An item dx, dy from the pig's target point.
Apple item_at(float dx, float dy) {
    // Offsets count from y = 700 - 32 = 668, so item_at(0, 32) lies at the pig's own y.
    Apple a(0, 0, FOOD_APPLE);
    a.x = PIG_X + dx;
    a.y = PIG_Y - 32 + dy;
    return a;
}

} // namespace

// Both limits are strict: at 127 px an item homes and at 128 it doesn't; at 31.9 px it is eaten
// and at 32 it is merely drawn in.
TEST(AppleUpdate, HomingAndEatingStartStrictlyInsideTheirCircles) {
    place_pig();
    struct Case {
        float dx, dy;
        bool homing, eaten;
    } cases[] = {
        {0, -127, true, false}, {0, -128, false, false}, {128, 0, false, false},
        {0, 32, true, false},   {31.9f, 0, true, true},  {0, -31.9f, true, true},
        {20, 20, true, true}, // already within 32 px when first near: eaten at once
    };
    for (const Case& c : cases) {
        Apple a = item_at(c.dx, c.dy);
        const bool removed = a.Update(0.01f);
        EXPECT_EQ(removed, c.eaten) << c.dx << "," << c.dy;
        if (!removed) {
            EXPECT_EQ(a.homing, c.homing) << c.dx << "," << c.dy;
            EXPECT_EQ(a.moving, c.homing) << c.dx << "," << c.dy;
        }
    }
}

TEST(AppleUpdate, PullDoublesAgainstTheMotionAndWeakensClose) {
    place_pig();
    struct Case {
        float dx, dy, vx, vy;
        float wantVx, wantVy;
    } cases[] = {
        // D = 4096 with dt 0.01: f = 25 * 0.25 = 6.25.
        {64, 0, 100, 0, 100 - 12.5f, 12.5f},   // right of the pig, moving away: double step
        {64, 0, -100, 0, -100 - 6.25f, 12.5f}, // already moving towards it: single step
        {-64, 0, -100, 0, -100 + 12.5f, 12.5f},
    };
    // The 25 is 2500 * 0.01, and the 0.25 is 64 * 64 over 128 * 128, so the pull fades towards the
    // target. vy gets the double step too: the item is 32 px above the pig and not yet moving
    // down.
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        Apple a = item_at(c.dx, c.dy);
        a.vx = c.vx;
        a.vy = c.vy;
        a.Update(0.01f);
        EXPECT_FLOAT_EQ(a.vx, c.wantVx) << i;
        EXPECT_FLOAT_EQ(a.vy, c.wantVy) << i;
    }
}

TEST(AppleUpdate, YIsSteeredTowardsThePigNotTheTargetPoint) {
    place_pig();
    struct Case {
        float y, wantSign;
    } cases[] = {{PIG_Y - 20, 1}, {PIG_Y + 20, -1}};
    // Both heights, 680 and 720, are below the target point at 668. Steering by that point would
    // send both items up; steering by the pig sends the first one down.
    for (const Case& c : cases) {
        Apple a(0, 0, FOOD_APPLE);
        a.x = PIG_X;
        a.y = c.y;
        a.homing = a.moving = true;
        a.collectable = false; // no eating, no homing-range scaling
        a.vy = 0;
        a.Update(0.001f);
        EXPECT_GT(a.vy * c.wantSign, 0) << c.y;
    }
}

TEST(AppleUpdate, HomingSpeedIsLimitedOnEachAxis) {
    place_pig();
    struct Case {
        float dx, v, want;
    } cases[] = {{5000, -990, -1000}, {-5000, 995, 1000}, {5000, -2000, -1000}};
    // A step of 0.1 s adds 2500 * 0.1 = 250, so -990 would become -1240 and is held at -1000. A
    // speed already past the limit, -2000, is brought back to it as well.
    for (const Case& c : cases) {
        Apple a(0, 0, FOOD_APPLE);
        a.x = PIG_X + c.dx;
        a.y = PIG_Y + (c.dx > 0 ? 5000 : -5000);
        a.homing = a.moving = true;
        a.vx = a.vy = c.v;
        a.Update(0.1f);
        EXPECT_EQ(a.vx, c.want);
        EXPECT_EQ(a.vy, c.want);
    }
}

TEST(AppleUpdate, HomingKeepsGoingOutsideTheCircleAtFullPull) {
    place_pig();
    Apple a = item_at(3000, 0);
    a.homing = a.moving = true;
    a.Update(0.01f);
    EXPECT_FLOAT_EQ(a.vx, -50); // 2 * 2500 * 0.01
    // The new speed is used in the same step: -50 * 0.01 = -0.5 px.
    EXPECT_FLOAT_EQ(a.x, PIG_X + 3000 - 0.5f);
}

TEST(AppleUpdate, ThrownItemsFallAndOnlyFiniteStepsMove) {
    place_pig();
    Apple a(0, 0, FOOD_BANANA);
    a.x = PIG_X;
    a.y = PIG_Y; // right at the pig: no screen distance can remove it
    a.moving = true;
    a.collectable = false;
    // An infinite step is left out for x alone; y still falls, by 25 * 0.02 = 0.5 px with the
    // speed just gained.
    a.vx = INFINITY;
    EXPECT_FALSE(a.Update(0.02f));
    EXPECT_FLOAT_EQ(a.vy, 25);
    EXPECT_EQ(a.x, PIG_X);
    EXPECT_FLOAT_EQ(a.y, PIG_Y + 0.5f);
}

TEST(AppleUpdate, LyingItemsFarAwayStayPut) {
    place_pig();
    Apple a = item_at(500, 0);
    // 500 px is outside the homing circle and the item isn't moving, so even half a second brings
    // no fall.
    EXPECT_FALSE(a.Update(0.5f));
    EXPECT_EQ(a.x, PIG_X + 500);
    EXPECT_EQ(a.vx, 0);
}

TEST(LevelFood, TwoItemsEatenInOneFrameAndTheRestUpdatedOnce) {
    place_pig();
    Level lv;
    lv.Reset();
    for (int i = 0; i < 4; i++)
        lv.AddApple(int(PIG_X), int(PIG_Y - 32), i);
    // The apple and the carrot are sent far off and set homing; the banana and the egg stay on the
    // target point and are eaten next to each other in the list, where a slip in stepping past a
    // removed item would show.
    lv.apples.front()->x = PIG_X + 3000;
    lv.apples.back()->x = PIG_X - 3000;
    for (Apple* a : {lv.apples.front(), lv.apples.back()})
        a->homing = a->moving = true;
    // The score is global and may hold points from earlier tests, so the difference is compared.
    const int scoreBefore = player.score;
    lv.UpdateApples(0.01f);
    EXPECT_EQ(player.score - scoreBefore, scorevalue[FOOD_BANANA] + scorevalue[FOOD_EGG]);
    ASSERT_EQ(lv.apples.size(), 2u);
    EXPECT_EQ(lv.apples.front()->kind, FOOD_APPLE);
    EXPECT_EQ(lv.apples.back()->kind, FOOD_CARROT);
    // 50 is the pull of exactly one update; a second one in the same frame would add to it.
    EXPECT_FLOAT_EQ(lv.apples.front()->vx, -50);
    EXPECT_FLOAT_EQ(lv.apples.back()->vx, 50);
}

TEST(LevelFood, SpawnedItemsAreThrownUpwardsInTheStatedRanges) {
    Level lv;
    for (unsigned seed = 1; seed <= 200; seed++) {
        srand(seed);
        const int speedDraw = rand(), angleDraw = rand();
        // Seeding again makes SpawnItem draw the same two numbers, speed first and then angle. An
        // extra or reordered draw in there breaks the match.
        srand(seed);
        lv.SpawnItem(FOOD_EGG, 300, 400);
        const Apple* a = lv.apples.back();
        const double speed = (speedDraw % 1000) * 0.25 + 500;
        // From 235 to 306.8 degrees, where the sine is negative; y grows downwards, so that is up.
        const double angle = ((angleDraw % 360) / 5.0 + 235) / 180 * M_PI;
        EXPECT_NEAR(a->vx, std::cos(angle) * speed, 1e-3);
        EXPECT_NEAR(a->vy, std::sin(angle) * speed, 1e-3);
        EXPECT_LT(a->vy, 0); // upwards
        EXPECT_TRUE(a->moving);
        EXPECT_FALSE(a->collectable);
        EXPECT_FALSE(a->homing);
        EXPECT_EQ(a->x, 300);
        EXPECT_EQ(a->kind, FOOD_EGG);
    }
    EXPECT_EQ(lv.apples.size(), 200u);
}

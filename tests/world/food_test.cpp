/*
 * Checks how food homes, falls and is eaten, and that the level's food index changes none of it.
 * Food::Update is given the pig's position and answers with a FoodStep; Level::UpdateFood runs it
 * over the items the index picks, and its result goes to player.Eat, which adds the score. The
 * long run test keeps a second, plain list of the same food, updates all of it each frame and
 * compares the two. The last test asks the index directly which items it picks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <list>
#include <vector>

#include "characters/Pig.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/Random.h"

namespace {

constexpr float PIG_X = 1000, PIG_Y = 700; // the target point is 32 px above the pig

// Update takes the position as arguments, but the tests pass it from the global player, so it has
// to be set before each of them runs.
void place_pig() {
    player.x = PIG_X;
    player.y = PIG_Y;
}

// An item dx, dy from the pig's target point.
Food item_at(float dx, float dy) {
    // Offsets are from the point (1000, 668); an item at dy 32 is level with the pig itself.
    Food a(0, 0, FOOD_APPLE);
    a.x = PIG_X + dx;
    a.y = PIG_Y - 32 + dy;
    return a;
}

} // namespace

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
        Food a = item_at(c.dx, c.dy);
        // Keeps is the one answer that leaves the item in the level; whatever else Update returns
        // counts as removed here.
        const bool removed = (a.Update(0.01f, player.x, player.y) != FoodStep::Keeps);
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
    // At 64 px the pull is a quarter of the full one, 64 * 64 over 128 * 128. Moving away from the
    // pig doubles it to 12.5, moving towards it leaves 6.25; vy starts at 0, which also counts as
    // not yet moving towards the pig.
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        Food a = item_at(c.dx, c.dy);
        a.vx = c.vx;
        a.vy = c.vy;
        a.Update(0.01f, player.x, player.y);
        EXPECT_FLOAT_EQ(a.vx, c.wantVx) << i;
        EXPECT_FLOAT_EQ(a.vy, c.wantVy) << i;
    }
}

TEST(AppleUpdate, YIsSteeredTowardsThePigNotTheTargetPoint) {
    place_pig();
    struct Case {
        float y, wantSign;
    } cases[] = {{PIG_Y - 20, 1}, {PIG_Y + 20, -1}};
    // At 680 and 720 both items are below the target point, so an upward pull on both would mean
    // that y is steered by the wrong point.
    for (const Case& c : cases) {
        Food a(0, 0, FOOD_APPLE);
        a.x = PIG_X;
        a.y = c.y;
        a.homing = a.moving = true;
        a.collectable = false; // no eating, no homing-range scaling
        a.vy = 0;
        a.Update(0.001f, player.x, player.y);
        EXPECT_GT(a.vy * c.wantSign, 0) << c.y;
    }
}

TEST(AppleUpdate, HomingSpeedIsLimitedOnEachAxis) {
    place_pig();
    struct Case {
        float dx, v, want;
    } cases[] = {{5000, -990, -1000}, {-5000, 995, 1000}, {5000, -2000, -1000}};
    // With dt 0.1 the step is 250: 995 + 250 = 1245 is held at 1000. Both axes start with the same
    // speed and distance, so one expected value serves for vx and vy.
    for (const Case& c : cases) {
        Food a(0, 0, FOOD_APPLE);
        a.x = PIG_X + c.dx;
        a.y = PIG_Y + (c.dx > 0 ? 5000 : -5000);
        a.homing = a.moving = true;
        a.vx = a.vy = c.v;
        a.Update(0.1f, player.x, player.y);
        EXPECT_EQ(a.vx, c.want);
        EXPECT_EQ(a.vy, c.want);
    }
}

TEST(AppleUpdate, HomingKeepsGoingOutsideTheCircleAtFullPull) {
    place_pig();
    Food a = item_at(3000, 0);
    // Set by hand, since at 3000 px an item wouldn't start homing. Once it does home, distance no
    // longer weakens the pull outside the circle.
    a.homing = a.moving = true;
    a.Update(0.01f, player.x, player.y);
    EXPECT_FLOAT_EQ(a.vx, -50); // 2 * 2500 * 0.01
    EXPECT_FLOAT_EQ(a.x, PIG_X + 3000 - 0.5f);
}

TEST(AppleUpdate, ThrownItemsFallAndOnlyFiniteStepsMove) {
    place_pig();
    Food a(0, 0, FOOD_BANANA);
    a.x = PIG_X;
    a.y = PIG_Y; // right at the pig: no screen distance can remove it
    a.moving = true;
    a.collectable = false;
    // The endless step must not reach x, while y moves on as usual: the speed reaches 25 and the
    // fall is 25 * 0.02 = 0.5 px.
    a.vx = INFINITY;
    EXPECT_EQ(a.Update(0.02f, player.x, player.y), FoodStep::Keeps);
    EXPECT_FLOAT_EQ(a.vy, 25);
    EXPECT_EQ(a.x, PIG_X);
    EXPECT_FLOAT_EQ(a.y, PIG_Y + 0.5f);
}

TEST(AppleUpdate, LyingItemsFarAwayStayPut) {
    place_pig();
    Food a = item_at(500, 0);
    EXPECT_EQ(a.Update(0.5f, player.x, player.y), FoodStep::Keeps);
    EXPECT_EQ(a.x, PIG_X + 500);
    EXPECT_EQ(a.vx, 0);
}

TEST(LevelFood, TwoItemsEatenInOneFrameAndTheRestUpdatedOnce) {
    place_pig();
    Level lv;
    lv.Reset();
    for (int i = 0; i < 4; i++)
        lv.AddFood(int(PIG_X), int(PIG_Y - 32), i);
    // The ends of the list are moved out of reach, which leaves two neighbours, banana and egg, to
    // be removed in one pass.
    lv.food.front()->x = PIG_X + 3000;
    lv.food.back()->x = PIG_X - 3000;
    for (Food* a : {lv.food.front(), lv.food.back()})
        a->homing = a->moving = true;
    const int scoreBefore = player.score;
    // Updating and scoring are two steps: UpdateFood takes eaten items off the list, and the
    // points are added when its result is handed to Eat.
    player.Eat(lv.UpdateFood(0.01f, player.x, player.y));
    EXPECT_EQ(player.score - scoreBefore, food_points[FOOD_BANANA] + food_points[FOOD_EGG]);
    ASSERT_EQ(lv.food.size(), 2u);
    EXPECT_EQ(lv.food.front()->kind, FOOD_APPLE);
    EXPECT_EQ(lv.food.back()->kind, FOOD_CARROT);
    // One update's pull is 2 * 2500 * 0.01 = 50, so an item updated twice in the frame would be
    // faster.
    EXPECT_FLOAT_EQ(lv.food.front()->vx, -50);
    EXPECT_FLOAT_EQ(lv.food.back()->vx, 50);
}

TEST(LevelFood, SpawnedItemsAreThrownUpwardsInTheStatedRanges) {
    Level lv;
    for (unsigned seed = 1; seed <= 200; seed++) {
        play_random.Seed(seed);
        // The draws must come in the order SpawnFood makes them, speed and then angle; the second
        // Seed then replays them inside the level.
        const int speedDraw = play_random.Draw(1000), angleDraw = play_random.Draw(360);
        play_random.Seed(seed);
        lv.SpawnFood(FOOD_EGG, 300, 400);
        const Food* a = lv.food.back();
        const double speed = speedDraw * 0.25 + 500;
        // The angle runs from 235 to 235 + 359 / 5 = 306.8 degrees, which points up on a screen
        // whose y grows downwards.
        const double angle = (angleDraw / 5.0 + 235) / 180 * M_PI;
        EXPECT_NEAR(a->vx, std::cos(angle) * speed, 1e-3);
        EXPECT_NEAR(a->vy, std::sin(angle) * speed, 1e-3);
        EXPECT_LT(a->vy, 0); // upwards
        EXPECT_TRUE(a->moving);
        EXPECT_FALSE(a->collectable);
        EXPECT_FALSE(a->homing);
        EXPECT_EQ(a->x, 300);
        EXPECT_EQ(a->kind, FOOD_EGG);
    }
    EXPECT_EQ(lv.food.size(), 200u);
}

namespace {

// The fields that decide how an item moves and what it is worth, copied out so that two items can
// be compared as a whole. A new field that Update depends on belongs here too, or the run test
// won't notice it drifting.
struct FoodState {
    float x, y, vx, vy;
    bool moving, homing, collectable;
    int kind;
    bool operator==(const FoodState& o) const {
        // NaN is unequal to itself, so two items that both hold NaN would otherwise count as
        // different. Apart from that the match is exact, with no tolerance.
        auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return same(x, o.x) && same(y, o.y) && same(vx, o.vx) && same(vy, o.vy) &&
               moving == o.moving && homing == o.homing && collectable == o.collectable &&
               kind == o.kind;
    }
};

FoodState state_of(const Food& a) {
    return {a.x, a.y, a.vx, a.vy, a.moving, a.homing, a.collectable, a.kind};
}

// Every item updated in list order, as if there were no index.
void update_every_item(std::list<Food>& food, float dt) {
    // erase returns the item after the removed one, whose own iterator is no longer valid; hence
    // no increment in the loop head.
    for (auto it = food.begin(); it != food.end();)
        it = (it->Update(dt, player.x, player.y) != FoodStep::Keeps) ? food.erase(it)
                                                                     : std::next(it);
}

} // namespace

// Runs the level and the plain list side by side for 1500 frames at three pig speeds. Both get the
// same items in the same order, the same steps and the same pig position, so a difference can come
// just from items the index left out or took in another order.
TEST(LevelFood, UpdatingOnlyNearbyFoodChangesNothingAPlayerCouldSee) {
    // A long level of food, the pig running through it and back, losing food on the way: the
    // level's food must stay item for item what updating every item every frame gives.
    struct Case {
        const char* name;
        float speed; // px/s of the pig
        int spawnEvery;
    } cases[] = {{"walking", 180, 0}, {"running and losing food", 750, 7}, {"dashing", 3000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_random.Seed(5);
        Level lv;
        lv.Reset();
        std::list<Food> plain;
        for (int i = 0; i < 600; i++) {
            // Spreads 600 items over x from -500 to below 11500 and y from 518 to 817 in a
            // scattered but repeatable way, so list order is not order along x.
            const int x = (i * 37) % 12000 - 500, y = 700 - 32 + (i * 53) % 300 - 150;
            lv.AddFood(x, y, i % 4);
            plain.emplace_back(x, y, i % 4);
        }
        player.x = 0;
        player.y = 700;
        for (int frame = 0; frame < 1500; frame++) {
            // An uneven frame time with a long step now and then: when dashing, 3000 * 0.05 = 150
            // px in one frame, more than the 128 px homing radius.
            const float dt = frame % 11 == 0 ? 0.05f : 1.0f / 60;
            // 900 frames to the right and then 600 back, over ground where food has been eaten,
            // disturbed or dropped.
            player.x += (frame < 900 ? c.speed : -c.speed) * dt;
            player.y = 700 + 40 * std::sin(frame * 0.05f);
            if (c.spawnEvery && frame % c.spawnEvery == 0) {
                const unsigned seed = unsigned(frame + 1);
                play_random.Seed(seed);
                lv.SpawnFood(frame % 4, int(player.x), int(player.y));
                // Copied from the level and not spawned again, so both lists start from identical
                // speeds. It goes to the back of both, which keeps them in step.
                plain.push_back(*lv.food.back());
            }
            player.Eat(lv.UpdateFood(dt, player.x, player.y));
            update_every_item(plain, dt);
            // Has to hold before the walk below, or want could run past the end of plain.
            ASSERT_EQ(lv.food.size(), plain.size()) << "frame " << frame;
            auto want = plain.begin();
            for (const Food* a : lv.food) {
                ASSERT_TRUE(state_of(*a) == state_of(*want))
                    << "frame " << frame << ": item of kind " << a->kind << " at " << a->x << ","
                    << a->y << ", wanted " << want->x << "," << want->y;
                ++want;
            }
        }
        // Thrown items add to the first 600, so ending below that takes more removals than spawns.
        EXPECT_LT(lv.food.size(), 600u) << "the pig ate nothing: the run shows little";
    }
}

TEST(LevelFood, OnlyMovingAndNearbyItemsAreLookedAt) {
    Level lv;
    lv.Reset();
    for (int i = 0; i < 10000; i++)
        lv.AddFood(i * 40, 500, FOOD_EGG);
    lv.SpawnFood(FOOD_APPLE, 100000, 400); // thrown, far from the pig: still flies
    // Changed behind the index's back, so ReindexFood is called before the index is asked.
    lv.food.front()->moving = lv.food.front()->homing = true; // homing from afar
    lv.ReindexFood();
    struct Case {
        float pigX;
        size_t picked;
    } cases[] = {{200000, 2 + 7}, {-1000, 2}, {NAN, 2}, {INFINITY, 2}, {1e30f, 2}};
    // Eggs lie 40 px apart, so 130 px either side of 200000 holds those from 199880 to 200120,
    // seven of them. The 2 are the moving items, picked wherever the pig is. At -1000 no egg is
    // near enough, and positions that are no number, endless or huge must give the same 2 without
    // trouble.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pigX);
        const std::vector<FoodIndex::Pick> picks = lv.foodIndex.ForUpdate(c.pigX);
        EXPECT_EQ(picks.size(), c.picked);
        for (const FoodIndex::Pick& p : picks) {
            const Food* a = *p.slot;
            // A pick is allowed for one of two reasons, being in motion or lying within 130 px, a
            // little more than the homing radius of 128.
            EXPECT_TRUE(a->moving || std::fabs(a->x - c.pigX) <= 130) << a->x;
        }
        // List iterators can't be compared with <, so their distances from the start are. Strictly
        // rising positions also rule out picking an item twice; order matters because it decides
        // which item is updated and eaten first.
        for (size_t i = 1; i < picks.size(); i++)
            EXPECT_LT(std::distance(lv.food.begin(), picks[i - 1].slot),
                      std::distance(lv.food.begin(), picks[i].slot))
                << "picks are in food-list order";
    }
    // From 196000 to 196800 there are 800 / 40 + 1 = 21 eggs; the next ones, at 195960 and 196840,
    // stay out. The 2 moving items are included although both are far from this view.
    EXPECT_EQ(lv.foodIndex.ForDraw(196000, 800, 20).size(), 2u + 21u);
}

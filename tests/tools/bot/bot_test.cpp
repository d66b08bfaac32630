// The bot on levels built here: it must finish what can be run, and report what cannot.
#include "terrain.h"

#include <allegro.h>
#include <cmath>

#include "Bot.h"
#include "characters/Pig.h"
#include "characters/PigTuning.h"
#include "world/Level.h"

namespace {

using BotTest = CharactersTest;

void food_every(int px, int from, int to, int heightAbove) {
    for (int x = from; x < to; x += px)
        level->AddFood(x, level->heights[size_t(x / 4)] - heightAbove, (x / px) % 4);
}

TEST_F(BotTest, FinishesRunnableLevelsByJumpingOverTheChaser) {
    struct {
        const char* name;
        void (*build)();
        bool food; // the level has food to collect
    } cases[] = {
        {"a short meadow with food",
         [] {
             terrain_flat(1500, 700);
             food_every(300, 600, 5800, 20);
         },
         true},
        {"steep steps up",
         [] {
             terrain_flat(1200, 700);
             for (int i = 0; i < 4; i++)
                 terrain_span(300 + 200 * i, 1199, 700 - 150 * (i + 1));
             food_every(400, 600, 4600, 20);
         },
         true},
        {"rolling hills, an ice pond and a boardwalk",
         [] {
             terrain_flat(1300, 700);
             for (int i = 0; i < 1300; i++)
                 level->heights[size_t(i)] = 700 - int(80 * std::sin(i / 60.0));
             terrain_span(500, 600, 760, GROUND_ICE);
             terrain_span(900, 1000, 640, GROUND_WOOD);
             food_every(350, 600, 5000, 20);
         },
         true},
        // The chaser is faster on the flat and reaches the pig many times over: each time the
        // pig must jump at the right moment, as an empty-handed touch ends the run.
        {"a long run with nothing to eat", [] { terrain_flat(20000, 700); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.build();
        player.score = 0;
        const BotRun r = bot_play();
        EXPECT_TRUE(r.finished);
        EXPECT_FALSE(r.caught);
        EXPECT_GT(r.time, 0);
        EXPECT_EQ(r.collected > 0, c.food);
        EXPECT_EQ(r.score, player.score);
        EXPECT_EQ(key[KEY_RIGHT], 0) << "keys are released afterwards";
        EXPECT_EQ(key[KEY_SPACE], 0);
    }
}

// Holding right alone is what a player who never jumps does: on a long flat the faster chaser
// reaches the pig, drains its food and catches it; on a short meadow it never gets there.
TEST_F(BotTest, HoldingRightAloneIsCaughtWhereTheChaserReachesThePig) {
    terrain_flat(20000, 700);
    food_every(300, 600, 20000, 20);
    const BotRun caught = bot_hold_right();
    EXPECT_TRUE(caught.caught);
    EXPECT_GE(caught.touches, 1);
    EXPECT_GT(caught.lost, 0) << "its food goes first";
    EXPECT_GT(caught.time, CONTACT_GRACE);
    terrain_flat(1000, 700);
    const BotRun ahead = bot_hold_right();
    EXPECT_TRUE(ahead.finished);
    EXPECT_EQ(ahead.touches, 0);
    EXPECT_EQ(key[KEY_RIGHT], 0) << "keys are released afterwards";
}

TEST_F(BotTest, ReportsARunThatDidNotReachTheEnd) {
    struct {
        const char* name;
        int columns;
        float maxTime, time;
    } cases[] = {{"out of time", 20000, 5, 5}, {"no columns", 0, 600, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terrain_flat(c.columns, 700);
        const BotRun r = bot_play(c.maxTime);
        EXPECT_FALSE(r.finished);
        EXPECT_FALSE(r.caught);
        EXPECT_NEAR(r.time, c.time, BOT_STEP);
    }
}

} // namespace

namespace {

using PersonTest = CharactersTest;

// Flat meadow at 600 with a mound of `rise` px over columns [first, last].
void meadow_with_mound(int columns, int first, int last, int rise) {
    terrain_flat(columns, 600);
    terrain_span(first, last, 600 - rise);
}

TEST_F(PersonTest, SameSeedSameRunOtherSeedsOtherFrameTimes) {
    terrain_flat(20000, 700);
    const BotRun a = person_play(7, PersonRules(), 20);
    const BotRun b = person_play(7, PersonRules(), 20);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.jumps, b.jumps);
    EXPECT_EQ(a.caught, b.caught);
    const BotRun c = person_play(8, PersonRules(), 20);
    EXPECT_NE(a.x, c.x) << "another seed draws other frame times";
    EXPECT_EQ(key[KEY_RIGHT], 0) << "keys are released afterwards";
    EXPECT_EQ(key[KEY_SPACE], 0);
}

TEST_F(PersonTest, RunsAShortMeadowWithoutJumping) {
    terrain_flat(1500, 700);
    food_every(300, 600, 5800, 20);
    player.score = 0;
    const BotRun r = person_play(1);
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.caught);
    EXPECT_EQ(r.jumps, 0) << "nothing rises and the chaser never comes close";
    EXPECT_EQ(r.touches, 0);
    EXPECT_GT(r.collected, 0);
    EXPECT_EQ(r.score, player.score);
}

// The pig runs at full speed with the camera keeping it 600 px from the left of the 800 px
// view, so a mound comes into sight 200 px ahead of it; the tap goes down a reaction time
// after that frame, and the step that reads it takes off.
TEST_F(PersonTest, JumpsAtARiseOnlyOnceItIsInViewAndAReactionTimeLater) {
    constexpr int MOUND_X = 3000; // reached at full speed, long before the chaser
    meadow_with_mound(3000, MOUND_X / 4, MOUND_X / 4 + 50, 100);
    struct {
        const char* name;
        float reaction;
    } cases[] = {{"at once", 0}, {"quick", 0.1f}, {"a person", 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRules rules;
        rules.reaction = c.reaction;
        const BotRun r = person_play(3, rules);
        ASSERT_GE(r.jumps, 1);
        // Seen within one frame of entering the view, then reaction s at full speed; the tap is
        // read by the first frame at or after it goes down.
        const float seen = float(MOUND_X - (rules.screenW - 3 * rules.screenW / 4));
        const float frame = PIG_SPEED_LIMIT * rules.maxFrame;
        EXPECT_GE(r.firstJumpX, seen + PIG_SPEED_LIMIT * c.reaction - frame);
        EXPECT_LE(r.firstJumpX, seen + PIG_SPEED_LIMIT * c.reaction + 2 * frame);
    }
    PersonRules blind;
    blind.riseMin = 1000;
    blind.chaserNear = blind.chaserTouching = 0;
    EXPECT_EQ(person_play(3, blind).jumps, 0) << "without the rise rule nothing makes it jump";
}

// On a long flat with nothing to eat, the first touch of the chaser ends the run: jumping
// when it comes close is what carries the pig past it.
TEST_F(PersonTest, JumpsOverAChaserThatComesClose) {
    terrain_flat(20000, 700);
    PersonRules heedless;
    heedless.chaserNear = heedless.chaserTouching = 0;
    const BotRun caught = person_play(5, heedless);
    EXPECT_TRUE(caught.caught);
    EXPECT_EQ(caught.jumps, 0);
    EXPECT_EQ(caught.touches, 1) << "the first touch is the catch";
    // The chaser comes into view from behind: the camera keeps the pig 600 px from the left.
    EXPECT_GT(caught.chaserInView, 0);
    EXPECT_LT(caught.chaserInView, caught.time - CHASER_HOLD_TIME);
    const BotRun r = person_play(5);
    EXPECT_GT(r.jumps, 0);
    EXPECT_GT(r.x, caught.x + 1000) << "the jumps keep it going well past the first touch";
    EXPECT_GT(r.chaserInView, caught.chaserInView) << "it stays close, and in view, meanwhile";
}

TEST_F(PersonTest, ReportsARunThatDidNotReachTheEnd) {
    terrain_flat(20000, 700);
    const BotRun r = person_play(1, PersonRules(), 2);
    EXPECT_FALSE(r.finished);
    EXPECT_FALSE(r.caught);
    EXPECT_GE(r.time, 2);
    EXPECT_LT(r.time, 2 + PersonRules().maxFrame + 1e-4f);
    terrain_flat(0, 700);
    const BotRun none = person_play(1);
    EXPECT_FALSE(none.finished);
    EXPECT_EQ(none.time, 0);
}

} // namespace

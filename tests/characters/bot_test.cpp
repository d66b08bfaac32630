// The bot on levels built here: it must finish what can be run, and report what cannot.
#include "terrain.h"

#include <allegro.h>
#include <cmath>

#include "Bot.h"
#include "characters/Player.h"
#include "world/Level.h"

namespace {

using BotTest = CharactersTest;

void food_every(int px, int from, int to, int heightAbove) {
    for (int x = from; x < to; x += px)
        level->AddApple(x, level->heights[size_t(x / 4)] - heightAbove, (x / px) % 4);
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

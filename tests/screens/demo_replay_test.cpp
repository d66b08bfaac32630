// The demos shipped with the game, played again without a display through the play screen's
// own frame: each must end exactly as it was recorded; and the title's demo, which must leave
// the player's game as it found it. A change to play (the tuning, the
// physics, a level) shows up here first. When the change is meant, re-record the demos:
//   cmake --build build --target record_demos
#include <gtest/gtest.h>

#include <allegro.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "characters/Ghost.h"
#include "characters/Pig.h"
#include "characters/Replay.h"
#include "screens/Game.h"
#include "platform/Paths.h"
#include "screens/Menu.h"
#include "screens/Replays.h"
#include "screens/ReplayScreen.h"
#include "world/Level.h"
#include "world/Random.h"

namespace {

const std::string run_dir = GRUBBO_RUN_DIR;
constexpr int LEVELS = 4;

std::string demo_path(int n) {
    char name[48];
    snprintf(name, sizeof name, "/demos/level%02d%s", n, REPLAY_EXTENSION);
    return run_dir + name;
}

// Play reads the screen's size (the camera's box, how far thrown food flies): a stand-in
// driver of the game's window answers meanwhile.
struct Window {
    GFX_DRIVER driver = {};
    Window() {
        driver.w = 800;
        driver.h = 600;
        gfx_driver = &driver;
    }
    ~Window() { gfx_driver = nullptr; }
};

struct Played {
    ReplayOutcome outcome;
    size_t frames = 0;
};

// Loads the level and plays the demo through Game::Play, as the replay screen does.
Played play(const Replay& demo, Level& lv) {
    level = &lv;
    replay_ready_play(demo);
    Played p;
    int32_t end = REPLAY_UNFINISHED;
    for (const ReplayFrame& f : demo.frames) {
        p.frames++;
        const PigOutcome o = game.Play(f);
        if (o != PigOutcome::Running) {
            end = o == PigOutcome::LevelComplete ? REPLAY_COMPLETE : REPLAY_CAUGHT;
            break;
        }
    }
    p.outcome = replay_outcome_now(end, game.playTime, game.foodEaten);
    return p;
}

TEST(ShippedDemos, EachPlaysToExactlyItsRecordedEnd) {
    const Window window;
    for (int n = 0; n < LEVELS; n++) {
        SCOPED_TRACE(level_file_name(n));
        Replay demo;
        std::string why;
        ASSERT_TRUE(replay_read(demo_path(n).c_str(), demo, why)) << demo_path(n) << ": " << why;
        EXPECT_EQ(demo.level, n);
        EXPECT_EQ(demo.outcome.end, REPLAY_COMPLETE) << "a demo shows a level finished";
        uint64_t hash = 0;
        ASSERT_TRUE(replay_level_hash((run_dir + "/" + level_file_name(n)).c_str(), hash));
        EXPECT_TRUE(replay_fits(demo, hash, why))
            << why << "; if play or the level changed on purpose, re-record the demos with "
            << "cmake --build build --target record_demos";
        // Played all the same, so that a failure also says where the run went instead.
        Level lv;
        ASSERT_TRUE(lv.Load((run_dir + "/" + level_file_name(n)).c_str()));
        const Played p = play(demo, lv);
        EXPECT_TRUE(p.outcome == demo.outcome) << "recorded: " << replay_describe(demo.outcome)
                                               << "\nplayed:   " << replay_describe(p.outcome);
        EXPECT_EQ(p.frames, demo.frames.size()) << "frames played of the recorded ones";
        level = nullptr;
    }
}

TEST(ShippedDemos, TheGhostRunsTheBestRunAndTouchesNothingElse) {
    const Window window;
    Replay demo;
    std::string why;
    ASSERT_TRUE(replay_read(demo_path(0).c_str(), demo, why)) << why;
    Level lv;
    ASSERT_TRUE(lv.Load((run_dir + "/" + level_file_name(0)).c_str()));
    level = &lv;
    player.Restart();
    chaser.Restart();
    player.x = 300;
    player.y = float(lv.HeightUnder(300));
    const Pig pigBefore = player, chaserBefore = chaser;
    const size_t foodBefore = lv.food.size();
    const Random diceBefore = play_random;

    Ghost ghost;
    ghost.Start(demo);
    ASSERT_TRUE(ghost.Active());
    // Half way through the run, then past its end, in uneven steps of the level clock.
    float t = 0;
    while (t < demo.outcome.time / 2)
        ghost.Follow(t += 0.05f);
    EXPECT_TRUE(ghost.Active());
    EXPECT_GT(ghost.Body().x, 1000);
    ghost.Follow(demo.outcome.time + 1);
    EXPECT_FALSE(ghost.Active()) << "a finished best run is no longer shown";
    EXPECT_EQ(ghost.Body().x, demo.outcome.x) << "the ghost ends where the best run ended";
    EXPECT_EQ(ghost.Body().y, demo.outcome.y);

    EXPECT_EQ(player.x, pigBefore.x);
    EXPECT_EQ(player.vx, pigBefore.vx);
    EXPECT_EQ(player.score, pigBefore.score);
    EXPECT_EQ(chaser.x, chaserBefore.x);
    EXPECT_EQ(chaser.y, chaserBefore.y);
    EXPECT_EQ(lv.food.size(), foodBefore);
    EXPECT_EQ(play_random.state, diceBefore.state);
    level = nullptr;
}

TEST(PlayersReplays, TheBestIsTheFastestFinishAndTheLastIsTheLastRun) {
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(run_dir.c_str()), 0);
    char folder[] = "/tmp/grubbo-replays-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    player_dir = folder;

    Replay demo;
    std::string why;
    ASSERT_TRUE(replay_read(demo_path(0).c_str(), demo, why)) << why;
    Replay slow = demo, caught = demo;
    slow.outcome.time += 5;
    caught.outcome.end = REPLAY_CAUGHT;
    caught.outcome.time -= 10; // sooner, but no finish
    struct Step {
        const char* name;
        const Replay& run;
        float best; // the best replay's time after the run
    } steps[] = {{"a first finish", slow, slow.outcome.time},
                 {"a faster one", demo, demo.outcome.time},
                 {"a slower one", slow, demo.outcome.time},
                 {"a catch", caught, demo.outcome.time}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        replays_keep(s.run);
        Replay best, last;
        ASSERT_TRUE(replays_load(replays_best_path(0), best, why)) << why;
        ASSERT_TRUE(replays_load(replays_last_path(), last, why)) << why;
        EXPECT_EQ(best.outcome.time, s.best);
        EXPECT_TRUE(last.outcome == s.run.outcome) << "the last replay is the last run";
    }
    unlink(replays_best_path(0).c_str());
    unlink(replays_last_path().c_str());
    rmdir(folder);
    player_dir.clear();
    ASSERT_EQ(chdir(here), 0);
}

TEST(TitleDemos, ThirtySecondsOfTitleTimeStartADemoAndAKeyPutsThePlayersGameBack) {
    const Window window;
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(run_dir.c_str()), 0); // the demos and levels as the game finds them
    unsetenv("GRUBBO_ATTRACT_SECONDS");
    ASSERT_EQ(attract_idle_seconds(), 30);

    // A game in progress in the orchard, left for the title.
    Level orchard;
    ASSERT_TRUE(orchard.Load("level02.map"));
    level = &orchard;
    game.currentLevel = 2;
    game.playTime = 12.5f;
    game.foodEaten = 3;
    game.camX = 900;
    player.Restart();
    player.x = 1234.5f;
    player.y = float(orchard.HeightUnder(1234.5f));
    player.score = 4321;
    player.carried[FOOD_CARROT] = 2;
    chaser.x = 800;
    Pig::lossTime = 0.001f;
    play_random.Seed(9);
    resumeScreen = &game;
    screen_resume(&menu);
    const size_t food = orchard.food.size();
    const uint64_t dice = play_random.state;

    // Game time counts, not frames: 59.5 half-second frames, with input once, start nothing.
    EXPECT_FALSE(attract_update(0.5f, true));
    for (int i = 0; i < 40; i++)
        EXPECT_FALSE(attract_update(0.5f, false));
    EXPECT_FALSE(attract_update(0.5f, true)) << "input starts the count again";
    for (int i = 0; i < 59; i++)
        ASSERT_FALSE(attract_update(0.5f, false)) << "after " << (i + 1) * 0.5 << " s";
    ASSERT_TRUE(attract_update(0.5f, false)) << "30 s idle";
    ASSERT_EQ(activeScreens.front(), &replayScreen);
    EXPECT_NE(level, &orchard) << "the demo plays in a level of its own";

    std::vector<int> none, press = {KEY_SPACE};
    replayScreen.keys = &none;
    for (int i = 0; i < 120; i++)
        ASSERT_FALSE(replayScreen.Update(1.0f / 60));
    EXPECT_GT(game.playTime, 1.9f) << "the demo plays in real time";
    replayScreen.keys = &press;
    EXPECT_TRUE(replayScreen.Update(1.0f / 60));
    EXPECT_EQ(activeScreens.front(), &menu);

    EXPECT_EQ(level, &orchard);
    EXPECT_EQ(orchard.food.size(), food);
    EXPECT_EQ(game.currentLevel, 2);
    EXPECT_EQ(game.playTime, 12.5f);
    EXPECT_EQ(game.foodEaten, 3);
    EXPECT_EQ(game.camX, 900);
    EXPECT_EQ(player.x, 1234.5f);
    EXPECT_EQ(player.score, 4321);
    EXPECT_EQ(player.carried[FOOD_CARROT], 2);
    EXPECT_EQ(chaser.x, 800);
    EXPECT_EQ(Pig::lossTime, 0.001f);
    EXPECT_EQ(play_random.state, dice);
    EXPECT_EQ(resumeScreen, &game);

    // The program ending in the middle of a demo (the window closed) gets the game back too.
    setenv("GRUBBO_ATTRACT_SECONDS", "1", 1);
    EXPECT_FALSE(attract_update(0.5f, false));
    ASSERT_TRUE(attract_update(0.5f, false)) << "GRUBBO_ATTRACT_SECONDS shortens the wait";
    replayScreen.keys = &none;
    ASSERT_FALSE(replayScreen.Update(0.5f));
    replayScreen.Abandon();
    EXPECT_EQ(level, &orchard);
    EXPECT_EQ(game.playTime, 12.5f);
    EXPECT_EQ(player.x, 1234.5f);
    unsetenv("GRUBBO_ATTRACT_SECONDS");
    level = nullptr;
    activeScreens.clear();
    ASSERT_EQ(chdir(here), 0);
}

} // namespace

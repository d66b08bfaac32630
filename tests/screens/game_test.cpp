/*
 * Checks the play screen: how the camera follows the pig, how the clock and the arrow's stretch
 * come from plain numbers, and how play moves on through levels, pauses and cutscenes. The first
 * three tests feed tables of inputs to free functions. The others set fields of the shared global
 * screens and pigs by hand, run a step and look at which screen is active. Those globals outlive a
 * table row, so the looping tests begin a row with a new game or a restart.
 */
#include "screens_fixture.h"

#include <climits>
#include <cmath>

#include "characters/Pig.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "world/Level.h"

using GameTest = LevelsTest;

TEST_F(GameTest, CameraKeepsThePigInsideTheMiddleBox) {
    // 800 x 600 screen: the box is 200 to 600 across and 200 to 400 down.
    struct Case {
        const char* what;
        int camX, camY;
        float x, y;
        int levelWidth;
        int wantX, wantY;
    } cases[] = {
        {"inside the box", 100, 50, 500, 400, 4000, 100, 50},
        {"left of the box", 500, 0, 600, 300, 4000, 400, 0},
        {"at the left end", 100, 0, 50.7f, 300, 4000, 0, 0},
        {"right of the box", 0, 0, 700.9f, 300, 4000, 100, 0},
        {"at the right end", 3000, 0, 3990, 300, 4000, 3200, 0},
        {"level narrower than the screen", 0, 0, 390, 300, 400, 0, 0},
        {"narrow level, pig past its end", 0, 0, 650, 300, 400, 0, 0},
        {"above the box", 0, 500, 300, 600.5f, 4000, 0, 400},
        {"below the box", 0, 0, 300, 700.5f, 4000, 0, 300},
        {"no lower limit upwards", 0, 0, 300, -100, 4000, 0, -300},
        // Ground at the ends of the int range, as a level file may put it.
        {"pig at the lowest height", 0, 0, 300, -2147483648.0f, 4000, 0, INT_MIN},
        {"pig at the highest height", 0, 0, 300, 2147483648.0f, 4000, 0, INT_MAX - 400},
        {"pig far to the left", 500, 0, -3e9f, 300, 4000, 0, 0},
        {"pig far to the right", 0, 0, 3e9f, 300, 2147483644, 2147483644 - 800, 0},
        {"pig nowhere", 0, 0, NAN, NAN, 4000, 0, 0},
    };
    // The camera moves just far enough to bring the pig back to the edge of the box, in whole
    // pixels, and is then held inside the level across. A pig at 3990 asks for 3990 - 600 = 3390,
    // cut to 4000 - 800 = 3200. Below the box 700.5 counts as 700, and 700 - 400 = 300. Heights
    // have no level limit, but must stop at the ends of the int range instead of overflowing.
    for (const Case& c : cases) {
        // camera_follow changes its first two arguments in place, so it gets copies and the table
        // keeps the start values.
        int camX = c.camX, camY = c.camY;
        camera_follow(camX, camY, c.x, c.y, 800, 600, c.levelWidth);
        EXPECT_EQ(camX, c.wantX) << c.what;
        EXPECT_EQ(camY, c.wantY) << c.what;
    }
}

TEST_F(GameTest, HudClockShowsMinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0, "0:00.00"},       {5.25f, "0:05.25"},  {65.5f, "1:05.50"},
                 {59.996f, "1:00.00"}, {9.999f, "0:10.00"}, {600.01f, "10:00.01"}};
    // Rounding to hundredths has to come before the split into minutes and seconds: 59.996 carries
    // over to 1:00.00 and must not show as 0:60.00.
    for (const Case& c : cases)
        EXPECT_EQ(hud_time(c.seconds), c.text) << c.seconds;
}

TEST_F(GameTest, ArrowStretchIsLimited) {
    struct Case {
        float distance, stretch;
    } cases[] = {{0, 0.5f}, {1000, 0.5f}, {2000, 1.0f}, {4000, 2.0f}, {6000, 3.0f}, {50000, 3.0f}};
    // The stretch is distance / 2000 held between 0.5 and 3, so 4000 gives 2.0 while 0 and 50000
    // end at the limits.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(locator_stretch(c.distance), c.stretch) << c.distance;
}

TEST_F(GameTest, AreasFollowInOrderThenTheFinalLevel) {
    struct Case {
        int first;
        std::vector<int> then;
    } cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
    for (const Case& c : cases) {
        game.NewGame();
        game.currentLevel = c.first;
        // The lowest area not yet done comes next: starting from 1, that is 0 and then 2.
        for (int expected : c.then) {
            game.NextLevel();
            EXPECT_EQ(game.currentLevel, expected) << "first " << c.first;
            EXPECT_EQ(Active(), &game);
        }
        game.NextLevel();
        EXPECT_EQ(game.currentLevel, FINAL_LEVEL);
        EXPECT_EQ(Active(), &cutscene) << "the confrontation comes before the final level";
        game.NextLevel();
        EXPECT_EQ(game.currentLevel, FINAL_LEVEL);
        EXPECT_EQ(Active(), &cutscene) << "the ending";
    }
}

TEST_F(GameTest, LevelLoadResetsClockCameraAndPigs) {
    game.playTime = 12;
    game.camX = 300;
    game.camY = -50;
    player.x = 900;
    chaser.x = 100;
    player.score = 250;
    game.Restart();
    EXPECT_EQ(game.playTime, 0);
    EXPECT_EQ(game.camX, 0);
    EXPECT_EQ(game.camY, 0);
    // The score held when the level loads becomes its starting score.
    EXPECT_EQ(player.levelStartScore, 250);
}

TEST_F(GameTest, EscapeLeavesPlayBeforeAnythingMoves) {
    screen_switch(&game);
    game.playTime = 1;
    player.x = 123;
    // The clock still takes this frame's half second, 1 + 0.5, but the left key held in the same
    // frame must not move the pig from 123.
    EXPECT_TRUE(Press(game, {KEY_LEFT, KEY_ESC}, 0.5f));
    EXPECT_EQ(Active(), &menu);
    EXPECT_FLOAT_EQ(game.playTime, 1.5f);
    EXPECT_EQ(player.x, 123);
    EXPECT_EQ(resumeScreen, &game);
}

// The pigs report what happened; play switches: past the end to a fresh level-complete pause,
// caught empty-handed to the game-over script.
TEST_F(GameTest, PlayGoesWhereThePigsOutcomeLeads) {
    struct Case {
        const char* name;
        // chaserDx is measured from the pig: 0 puts the chaser right on it, 5000 keeps it out of
        // reach.
        float pigX, chaserDx;
        GameScreen* after;
    } cases[] = {
        {"past the end", 4.0f * LevelColumns(0) - 10, 5000, &endoflevel},
        {"caught with nothing", 600, 0, &cutscene},
        {"running on", 600, 5000, &game},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(game.Restart());
        screen_switch(&game);
        game.playTime = 10; // past the chaser's wait and its grace
        // Leftovers of an earlier pause and scene, which the switch has to overwrite.
        endoflevel.elapsed = 3;
        cutscene.scene = 1;
        player.x = c.pigX;
        player.y = float(level->HeightUnder(c.pigX));
        chaser.x = c.pigX + c.chaserDx;
        chaser.y = player.y;
        EXPECT_EQ(Press(game, {}), c.after != &game);
        EXPECT_EQ(Active(), c.after);
        if (c.after == &endoflevel) {
            EXPECT_EQ(endoflevel.elapsed, 0) << "the pause starts afresh";
        }
        if (c.after == &cutscene) {
            EXPECT_EQ(cutscene.scene, GAME_OVER_SCENE);
        }
    }
}

TEST_F(GameTest, LevelCompleteWaitsFourSecondsThenAdvances) {
    struct Case {
        float elapsed, dt;
        std::vector<int> codes;
        GameScreen* after;
        int level;
    } cases[] = {
        {3.5f, 0.5f, {}, &endoflevel, 0},   // exactly 4 s: still shown
        {4.0f, 0.25f, {}, &game, 1},        // the first frame past 4 s advances
        {3.75f, 0.5f, {KEY_ESC}, &menu, 0}, // Escape wins over advancing
        {0.0f, 0.001f, {KEY_SPACE}, &endoflevel, 0},
    };
    // These times are exact in binary, so 3.5 + 0.5 is 4 without rounding and the row tests the
    // limit itself.
    for (const Case& c : cases) {
        // The second row marks area 0 done and moves on to level 1; without a new game the next
        // row would see that.
        game = Game();
        game.currentLevel = 0;
        screen_switch(&endoflevel);
        endoflevel.elapsed = c.elapsed;
        resumeScreen = &game;
        EXPECT_EQ(Press(endoflevel, c.codes, c.dt), c.after != &endoflevel);
        EXPECT_EQ(Active(), c.after) << "at " << c.elapsed + c.dt;
        EXPECT_EQ(game.currentLevel, c.level);
        EXPECT_EQ(game.completed[0], c.after == &game);
        // The cast gives both branches a common type, as EndOfLevel* and Game* do not convert to
        // each other.
        EXPECT_EQ(resumeScreen, c.after == &menu ? static_cast<GameScreen*>(&endoflevel) : &game);
    }
}

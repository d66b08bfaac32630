/*
 * Feeds key presses to the shared cutscene object and checks where they lead: through the scripts,
 * the area and retry choices, out to the menu, into play or to the ending. Most tests set scene,
 * line and selection directly, pass one frame's keys to Press, then look at the active screen,
 * resumeScreen and the state of game, player and menu. Where its result is checked, Press returns
 * true when the keys led to another screen and false when the cutscene stayed.
 */
#include "screens_fixture.h"

#include <cstring>
#include <string>

#include "characters/Pig.h"
#include "screens/Game.h"
#include "screens/Menu.h"

using CutsceneTest = LevelsTest;

// A speaker of -1 ends a script. Checking the lines before it as well catches a script that stops
// early, not only one that runs on.
TEST_F(CutsceneTest, ScriptsEndWhereTheStoryExpects) {
    struct Case {
        int scene, endLine;
    } cases[] = {{0, 14}, {1, 3}, {2, 13}, {3, 7}};
    for (const Case& c : cases) {
        for (int l = 0; l < c.endLine; l++)
            EXPECT_GE(dialogue[c.scene][l].speaker, 0) << c.scene << ":" << l;
        EXPECT_EQ(dialogue[c.scene][c.endLine].speaker, -1) << c.scene;
    }
    EXPECT_STREQ(dialogue[2][11].text, band_website);
}

// The marker stops at either end instead of wrapping: three downs from 0 give 2. In the last case
// Up goes from 2 to 1 and Space does nothing.
TEST_F(CutsceneTest, AreaChoiceStaysWithinTheThreeAreas) {
    const SelectionCase cases[] = {
        {0, {KEY_UP}, 0},
        {2, {KEY_DOWN}, 2},
        {0, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 2},
        {2, {KEY_UP, KEY_SPACE}, 1},
    };
    for (const SelectionCase& c : cases) {
        cutscene.line = AREA_CHOICE_LINE;
        cutscene.selection = c.start;
        EXPECT_FALSE(Press(cutscene, c.codes));
        EXPECT_EQ(cutscene.selection, c.selection);
        EXPECT_EQ(cutscene.line, AREA_CHOICE_LINE) << "only Enter leaves the choice";
    }
}

TEST_F(CutsceneTest, PickingAnAreaLoadsItAndAnswers) {
    const char* replies[] = {"Oh, no!  Not the hen house!", "Oh, no!  Not the horse pasture!",
                             "Oh, no!  Not the apple orchard!"};
    for (int area = 0; area < 3; area++) {
        activeScreens.clear();
        activeScreens.push_back(&cutscene);
        cutscene.line = AREA_CHOICE_LINE;
        cutscene.selection = 0;
        // Set to the cutscene first, so that the check for the game below shows the pick itself
        // changed it, although the cutscene is still the active screen.
        resumeScreen = &cutscene;
        // Area 2 gives Down, Down, Enter in a single frame, so this also relies on keys being
        // handled in order.
        std::vector<int> codes(area, KEY_DOWN);
        codes.push_back(KEY_ENTER);
        EXPECT_FALSE(Press(cutscene, codes));
        EXPECT_EQ(game.currentLevel, area);
        EXPECT_EQ(cutscene.line, AREA_REPLY_LINE);
        // The same dialogue entry must hold a different text after each pick, so picking rewrites
        // the shared table.
        EXPECT_STREQ(dialogue[0][AREA_REPLY_LINE].text, replies[area]);
        EXPECT_EQ(resumeScreen, &game);
        EXPECT_EQ(Active(), &cutscene);
    }
}

// The first Enter picks area 0. Down still moves the marker to 1, but the second Enter must
// neither pick that area nor skip the reply.
TEST_F(CutsceneTest, TwoEntersInOneFrameStillShowTheReply) {
    cutscene.line = AREA_CHOICE_LINE;
    cutscene.selection = 0;
    Press(cutscene, {KEY_ENTER, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(game.currentLevel, 0);
    EXPECT_EQ(cutscene.line, AREA_REPLY_LINE);
    EXPECT_EQ(cutscene.selection, 1);
}

// Unlike the area choice, this one has two entries and wraps: three downs from 0 go 1, 0, 1.
TEST_F(CutsceneTest, RetryChoiceWrapsAround) {
    const SelectionCase cases[] = {
        {0, {KEY_UP}, 1},
        {1, {KEY_DOWN}, 0},
        {1, {KEY_UP}, 0},
        {2, {KEY_DOWN}, 0}, // carried over from the area choice: brought into range first
        {0, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 1},
    };
    for (const SelectionCase& c : cases) {
        cutscene.scene = GAME_OVER_SCENE;
        cutscene.line = RETRY_CHOICE_LINE;
        cutscene.selection = c.start;
        EXPECT_FALSE(Press(cutscene, c.codes));
        EXPECT_EQ(cutscene.selection, c.selection) << "from " << c.start;
    }
}

TEST_F(CutsceneTest, YesPleaseReplaysTheLevelWithItsStartingScore) {
    // The scene set before GameOver is the one to come after the level, and has to be restored
    // when the player retries.
    cutscene.scene = 2;
    cutscene.GameOver();
    EXPECT_EQ(cutscene.scene, GAME_OVER_SCENE);
    EXPECT_EQ(cutscene.line, 0);
    Press(cutscene, {}); // the frame the scene opens in
    cutscene.line = RETRY_CHOICE_LINE;
    cutscene.selection = 0;
    game.currentLevel = FINAL_LEVEL;
    game.completed[0] = game.completed[1] = game.completed[2] = true;
    // The two scores differ so that the 250 points of the failed try can be seen to go.
    player.levelStartScore = 700;
    player.score = 950;
    EXPECT_TRUE(Press(cutscene, {KEY_ENTER}));
    EXPECT_EQ(Active(), &game);
    EXPECT_EQ(player.score, 700);
    EXPECT_EQ(cutscene.scene, 2) << "the ending still follows the final level";
    EXPECT_EQ(cutscene.line, 0);
    EXPECT_EQ(game.currentLevel, FINAL_LEVEL);
    EXPECT_EQ(resumeScreen, &game);
}

TEST_F(CutsceneTest, NoThankYouAbandonsTheGame) {
    cutscene.scene = 1;
    cutscene.GameOver();
    Press(cutscene, {}); // the frame the scene opens in
    cutscene.line = RETRY_CHOICE_LINE;
    cutscene.selection = 1;
    game.completed[0] = game.completed[1] = true;
    // Both scores start above zero, so the zeros below can only come from the reset.
    player.levelStartScore = player.score = 400;
    EXPECT_TRUE(Press(cutscene, {KEY_ENTER}));
    EXPECT_EQ(Active(), &menu);
    EXPECT_EQ(cutscene.scene, 0);
    EXPECT_EQ(cutscene.line, 0);
    EXPECT_EQ(resumeScreen, &cutscene);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.levelStartScore, 0);
    for (bool c : game.completed)
        EXPECT_FALSE(c);

    // The next new game's area choice opens on the first area, wherever the marker last stood.
    for (int chosen = 0; chosen < AREA_COUNT; chosen++) {
        SCOPED_TRACE("marker left on " + std::to_string(chosen));
        // The marker is moved after the game was abandoned, and no arrow key follows, so starting
        // the new game has to bring it back for Enter to pick area 0.
        cutscene.selection = chosen;
        menu.ProcessOptions(MENU_NEW_GAME);
        ASSERT_EQ(Active(), &cutscene);
        cutscene.line = AREA_CHOICE_LINE;
        Press(cutscene, {KEY_ENTER});
        EXPECT_EQ(game.currentLevel, 0);
    }
}

TEST_F(CutsceneTest, RetryQuestionOpensOnYesPleaseWhateverAreaWasChosen) {
    for (int area = 0; area < AREA_COUNT; area++) {
        SCOPED_TRACE("area " + std::to_string(area));
        cutscene.scene = 0;
        cutscene.line = AREA_CHOICE_LINE;
        cutscene.selection = 0;
        // Area 0 gives an empty list, a frame without keys. Enter follows in a frame of its own.
        std::vector<int> downs(size_t(area), KEY_DOWN);
        Press(cutscene, downs);
        Press(cutscene, {KEY_ENTER});
        ASSERT_EQ(game.currentLevel, area);
        cutscene.scene = 1; // the opening is over, the level is being played
        cutscene.line = 0;

        screen_switch(&cutscene);
        cutscene.GameOver();
        Press(cutscene, {}); // the frame the scene opens in
        // One Space per frame, because a frame moves on one line at most. Walking to the choice
        // instead of setting the line lets the marker be reset on the way; area 2 would otherwise
        // leave it beyond the two entries.
        for (int line = 0; line < RETRY_CHOICE_LINE; line++)
            Press(cutscene, {KEY_SPACE});
        ASSERT_EQ(cutscene.line, RETRY_CHOICE_LINE);
        EXPECT_EQ(cutscene.selection, 0) << "the marker is on \"Yes, please\"";
        // Enter, as a player presses it to go on, tries the level again.
        EXPECT_TRUE(Press(cutscene, {KEY_ENTER}));
        EXPECT_EQ(Active(), &game);
        EXPECT_EQ(cutscene.scene, 1);
        EXPECT_EQ(game.currentLevel, area);
    }
}

TEST_F(CutsceneTest, KeysPressedBeforeTheGameOverSceneOpenedDoNotMoveItOn) {
    struct Case {
        const char* what;
        std::vector<int> first; // keys of the frame after the catch
    } cases[] = {
        {"a jump in the frame of the catch", {KEY_SPACE}},
        {"several keys", {KEY_SPACE, KEY_ENTER, KEY_RIGHT}},
        {"Escape", {KEY_ESC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cutscene.scene = 1;
        screen_switch(&cutscene);
        cutscene.GameOver();
        EXPECT_FALSE(Press(cutscene, c.first));
        EXPECT_EQ(cutscene.line, 0);
        EXPECT_EQ(Active(), &cutscene);
        // Presses once the scene is on screen move it on as always.
        EXPECT_FALSE(Press(cutscene, {KEY_SPACE}));
        EXPECT_EQ(cutscene.line, 1);
    }
}

TEST_F(CutsceneTest, AnyNumberOfKeysMovesOnOneLine) {
    struct Case {
        std::vector<int> codes;
        int line;
    } cases[] = {{{}, 2},
                 {{KEY_SPACE}, 3},
                 {{KEY_SPACE, KEY_ENTER, KEY_LEFT, KEY_Z}, 3},
                 {{KEY_F12}, 2}, // the screenshot key
                 {{KEY_F12, KEY_ENTER}, 3}};
    for (const Case& c : cases) {
        cutscene.line = 2;
        EXPECT_FALSE(Press(cutscene, c.codes));
        EXPECT_EQ(cutscene.line, c.line) << c.codes.size() << " keys";
    }
}

TEST_F(CutsceneTest, EscapeComesBackToTheSameLine) {
    struct Case {
        int scene, line;
    } cases[] = {{0, 0},  {0, 4}, {0, AREA_CHOICE_LINE}, {1, 2},
                 {2, 12}, {3, 3}, {3, RETRY_CHOICE_LINE}};
    for (const Case& c : cases) {
        cutscene.scene = c.scene;
        cutscene.line = c.line;
        screen_switch(&cutscene);
        // Space comes before Escape in the same frame, yet the line must stay: leaving undoes or
        // prevents the step, and resumeScreen leads back here.
        EXPECT_TRUE(Press(cutscene, {KEY_SPACE, KEY_ESC}));
        EXPECT_EQ(Active(), &menu);
        EXPECT_EQ(cutscene.line, c.line);
        EXPECT_EQ(cutscene.scene, c.scene);
        EXPECT_EQ(resumeScreen, &cutscene);
    }
}

TEST_F(CutsceneTest, EndOfAStoryScriptStartsPlay) {
    struct Case {
        int scene, lastLine, next;
    } cases[] = {{0, 13, 1}, {1, 2, 2}};
    for (const Case& c : cases) {
        cutscene.scene = c.scene;
        cutscene.line = c.lastLine;
        screen_switch(&cutscene);
        EXPECT_TRUE(Press(cutscene, {KEY_ENTER}));
        EXPECT_EQ(Active(), &game);
        EXPECT_EQ(cutscene.scene, c.next);
        EXPECT_EQ(cutscene.line, 0);
    }
}

TEST_F(CutsceneTest, EndingRaisesTheHighScoreOnlyWhenBeaten) {
    struct Case {
        int best, score, after;
        // An equal score is no new best: 500 against 500 writes nothing.
        bool written;
    } cases[] = {
        {500, 300, 500, false}, {500, 500, 500, false}, {500, 900, 900, true}, {0, 40, 40, true}};
    for (const Case& c : cases) {
        // Removes what an earlier case saved, so that reading 0 below means this case wrote no
        // file.
        std::remove("grubbo.hi");
        menu.highscoreFile = "grubbo.hi";
        menu.highscore = c.best;
        player.score = c.score;
        game.completed[0] = game.completed[1] = game.completed[2] = true;
        cutscene.scene = 2;
        // The last spoken line of scene 2, whose end marker is at 13; one key finishes the story.
        cutscene.line = 12;
        // Pointed at the game beforehand, so the check below shows that the ending hands it back
        // to the cutscene.
        resumeScreen = &game;
        EXPECT_TRUE(Press(cutscene, {KEY_SPACE}));
        EXPECT_EQ(menu.highscore, c.after);
        // Saved at once, so a later crash cannot lose it.
        EXPECT_EQ(highscore_read("grubbo.hi"), c.written ? c.after : 0);
        EXPECT_EQ(Active(), &menu);
        EXPECT_EQ(cutscene.scene, 0);
        EXPECT_EQ(cutscene.line, 0);
        EXPECT_EQ(resumeScreen, &cutscene);
        EXPECT_EQ(player.score, 0);
        for (bool done_area : game.completed)
            EXPECT_FALSE(done_area);
    }
}

// A level file the loader refuses: the game goes back to the menu with nothing played or marked
// done, and "Resume Game" tries the same step again once the file is good.
#include "screens_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "characters/Pig.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "world/Level.h"

namespace {

using LevelRefusalTest = LevelsTest;

// One way of reaching a level load. arrange runs while the files are good; step then runs twice,
// first against the damaged file and again after the repair, without arranging anew.
struct Case {
    const char* what;
    int refused;                   // the level whose file is damaged
    std::function<void()> arrange; // the state just before the step that loads it
    std::function<bool()> step;    // the step itself, as the frame loop runs it
    GameScreen* resumed;           // the screen "Resume Game" comes back to
    GameScreen* loaded;            // the screen once the file is good again
};

// Runs one frame with Enter pressed and returns whether the screen switched. The screen keeps a
// pointer to keys, so the vector must outlive its use there.
bool enter(GameScreen& screen, std::vector<int>& keys) {
    keys = {KEY_ENTER};
    screen.keys = &keys;
    return screen.Update(1.0f / 60);
}

} // namespace

TEST_F(LevelRefusalTest, RefusedLevelReturnsToTheMenuAndResumeTriesAgain) {
    // Lives for the whole test, since the steps capture it by reference and the screens point to
    // it between frames.
    std::vector<int> keys;
    const Case cases[] = {
        {"the first area picked", 1,
         [] {
             game.currentLevel = 0;
             ASSERT_TRUE(game.Restart()); // leftovers that must not be played as level 1
             cutscene.scene = 0;
             cutscene.line = AREA_CHOICE_LINE;
             // Picks area 1, while level 0 is the one still loaded.
             cutscene.selection = 1;
             screen_switch(&cutscene);
         },
         [&] { return enter(cutscene, keys); }, &cutscene, &cutscene},
        {"a retry after game over", 2,
         [] {
             game.currentLevel = 2;
             ASSERT_TRUE(game.Restart());
             // An area already done gives the later comparison something to lose.
             game.completed[0] = true;
             cutscene.scene = 1;
             cutscene.GameOver();
             cutscene.justOpened = false; // its lines have been shown
             cutscene.line = RETRY_CHOICE_LINE;
             // The first choice is the retry, which loads level 2 again.
             cutscene.selection = 0;
             screen_switch(&cutscene);
         },
         [&] { return enter(cutscene, keys); }, &cutscene, &game},
        {"the next area", 1,
         [] {
             game.currentLevel = 0;
             ASSERT_TRUE(game.Restart());
             screen_switch(&endoflevel);
         },
         [] {
             // Past the four seconds that the pause lasts, so the next update tries to advance at
             // once. No keys means that Escape cannot take over.
             endoflevel.elapsed = 5;
             endoflevel.keys = nullptr;
             return endoflevel.Update(1.0f / 60);
         },
         &endoflevel, &game},
        {"the final level", FINAL_LEVEL,
         [] {
             game.currentLevel = 2;
             ASSERT_TRUE(game.Restart());
             // With the first two areas done and the third just played, the final level is what
             // comes next. A good file then leads to the cutscene before it, not straight into
             // play.
             game.completed[0] = game.completed[1] = true;
             cutscene.scene = 1;
             screen_switch(&endoflevel);
         },
         [] {
             endoflevel.elapsed = 5;
             endoflevel.keys = nullptr;
             return endoflevel.Update(1.0f / 60);
         },
         &endoflevel, &cutscene},
    };
    const struct Damage {
        const char* what;
        std::function<void(const std::string&)> apply;
    } damages[] = {
        {"missing", [](const std::string& path) { std::filesystem::remove(path); }},
        {"cut short", [](const std::string& path) { std::ofstream(path) << "short"; }},
    };

    for (const Case& c : cases) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(c.what) + ", file " + d.what);
            // Every case from a fresh game with good files.
            activeScreens.clear();
            resumeScreen = &cutscene;
            cutscene = Cutscene();
            game = Game();
            endoflevel = EndOfLevel();
            player = Pig();
            chaser = Pig(true);
            // The files must be whole before arrange, which loads a level itself, and the damage
            // must come after it. The other way round, the Restart inside arrange could fail
            // instead of the step under test.
            WriteLevels();
            c.arrange();
            d.apply(Scratch(level_file_name(c.refused).c_str()));
            const int levelBefore = game.currentLevel;
            const std::vector<bool> doneBefore(game.completed, game.completed + AREA_COUNT);
            // The loaded level's column count stands for its contents: a refused load must not
            // leave it half replaced.
            const size_t columnsBefore = level->heights.size();

            EXPECT_TRUE(c.step());
            EXPECT_EQ(Active(), &menu);
            EXPECT_EQ(std::vector<bool>(game.completed, game.completed + AREA_COUNT), doneBefore)
                << "nothing is marked done";
            EXPECT_EQ(level->heights.size(), columnsBefore) << "the level stays as it was";
            // The pause advances from currentLevel, so it must still name the level just finished,
            // or trying again would go on from the wrong one.
            if (c.resumed == &endoflevel) {
                EXPECT_EQ(game.currentLevel, levelBefore);
            }

            menu.selection = MENU_RESUME;
            // Enter on the resume entry leads back to the screen that was refused, with its choice
            // or elapsed time still in place for the second try.
            enter(menu, keys);
            ASSERT_EQ(Active(), c.resumed) << "Resume Game";

            WriteLevels();
            // The same step as before, now against good files.
            c.step();
            EXPECT_EQ(Active(), c.loaded) << "the repaired file is played";
            EXPECT_EQ(game.currentLevel, c.refused);
            // The column count shows that the repaired file was really loaded, beyond the level
            // number having changed.
            EXPECT_EQ(level->heights.size(), size_t(LevelColumns(c.refused)));
        }
    }
}

TEST_F(LevelRefusalTest, NewGameAfterARefusalStartsTheOpening) {
    // The area chosen below is 0, so its missing file makes the choice end in the menu.
    std::filesystem::remove(Scratch(level_file_name(0).c_str()));
    cutscene.line = AREA_CHOICE_LINE;
    cutscene.selection = 0;
    screen_switch(&cutscene);
    std::vector<int> keys;
    EXPECT_TRUE(enter(cutscene, keys));
    ASSERT_EQ(Active(), &menu);

    // Resume would return to the area choice. New Game has to drop that and rewind the cutscene to
    // its first line, with no area marked done.
    menu.selection = MENU_NEW_GAME;
    enter(menu, keys);
    EXPECT_EQ(Active(), &cutscene);
    EXPECT_EQ(cutscene.scene, 0);
    EXPECT_EQ(cutscene.line, 0);
    for (bool c : game.completed)
        EXPECT_FALSE(c);
}

/*
 * Puts the globals that the screens share into a known state before each test and moves the
 * process into a scratch folder, so relative file names resolve there. SetUp keeps the old
 * directory and one dialogue line, and TearDown puts both back. LevelsTest runs the base SetUp
 * first because WriteLevels needs the folder's path.
 */
#include "screens_fixture.h"

#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "characters/Pig.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Records.h"
#include "platform/Display.h"
#include "render/DisplaySetup.h"
#include "world/Level.h"

static bool no_display_switch(bool) {
    return false;
}

void ScreensTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    dir = scratch.Path();
    ASSERT_EQ(chdir(dir.c_str()), 0);

    if (!level)
        level = new Level();
    activeScreens.clear();
    done = false;
    resumeScreen = &cutscene;
    screenmode = 0;
    display_fullscreen = false;
    menu_setup_screen = no_display_switch;
    menu = Menu(); // keeps no score file until a test opens one
    std::filesystem::remove(dir + "/grubbo.hi");
    cutscene = Cutscene();
    game = Game();
    endoflevel = EndOfLevel();
    records = Records(); // no file: a finished level is kept for the test only
    player = Pig();
    chaser = Pig(true);
    savedReply = dialogue[0][AREA_REPLY_LINE];
}

void LevelsTest::SetUp() {
    ScreensTest::SetUp();
    WriteLevels();
}

void ScreensTest::WriteLevels() {
    for (int n = 0; n <= FINAL_LEVEL; n++) {
        Level lv;
        lv.Reset();
        // Level n gets 300 + 10n columns, so level 2 has 320; Plot takes pixels, hence the
        // multiplication.
        for (int column = 0; column < LevelColumns(n); column++)
            lv.Plot(column * COLUMN_WIDTH, 400, GROUND_GRASS);
        ASSERT_TRUE(lv.Save(Scratch(level_file_name(n).c_str()).c_str()));
    }
}

void ScreensTest::TearDown() {
    dialogue[0][AREA_REPLY_LINE] = savedReply;
    menu_setup_screen = setup_screen;
    activeScreens.clear();
    done = false;
    // Leaves the scratch folder before the fixture's destructor deletes it.
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
}

bool ScreensTest::Press(GameScreen& screen, std::vector<int> codes, float dt) {
    // Kept in the fixture because the screen still holds a pointer to these codes after this call
    // returns.
    frameKeys = std::move(codes);
    screen.keys = &frameKeys;
    return screen.Update(dt);
}

GameScreen* ScreensTest::Active() const {
    return activeScreens.size() == 1 ? activeScreens.front() : nullptr;
}

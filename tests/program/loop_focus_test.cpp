#include <gtest/gtest.h>

#include <string>

#include "program/FrameLoop.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/ReplayScreen.h"

namespace {

class LoopFocus : public testing::Test {
  protected:
    void SetUp() override {
        menu = Menu();
        game = Game();
        cutscene = Cutscene();
        endoflevel = EndOfLevel();
        resumeScreen = &cutscene;
        loop_focus_in();
        loop_focus_step(); // nothing left over from another test
    }
    // One frame's start with the screen active; true when the frame ended there.
    bool FrameStart(GameScreen* active, std::string* said = nullptr) {
        activeScreens.clear();
        activeScreens.push_back(active);
        testing::internal::CaptureStdout();
        const bool ended = loop_focus_step();
        const std::string out = testing::internal::GetCapturedStdout();
        if (said)
            *said = out;
        return ended;
    }
};

// Play, a cutscene and the level-complete screen wait in the menu as after Escape, with the
// marker on "Resume Game" and play's clock told; the menu and a demo carry on as they were.
TEST_F(LoopFocus, LosingTheFocusPausesEveryScreenButTheMenu) {
    struct Case {
        const char* what;
        GameScreen* screen;
        const char* said;
    } cases[] = {
        {"play", &game, "Paused: the window lost the focus (play time 0:02.56).\n"},
        {"a cutscene", &cutscene, "Paused: the window lost the focus.\n"},
        {"the level-complete screen", &endoflevel, "Paused: the window lost the focus.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.playTime = 2.56f;
        menu.selection = MENU_NEW_GAME;
        loop_focus_out();
        std::string said;
        EXPECT_TRUE(FrameStart(c.screen, &said));
        EXPECT_EQ(said, c.said);
        ASSERT_EQ(activeScreens.size(), 1u);
        EXPECT_EQ(activeScreens.front(), &menu);
        EXPECT_EQ(resumeScreen, c.screen);
        EXPECT_EQ(menu.selection, MENU_RESUME);
        EXPECT_EQ(game.playTime, 2.56f) << "the clock stops where it was";
        // Once only: the frames after it run the menu.
        EXPECT_FALSE(FrameStart(&menu));
    }

    menu.selection = MENU_SOUND;
    resumeScreen = &endoflevel;
    loop_focus_out();
    std::string said;
    EXPECT_FALSE(FrameStart(&menu, &said));
    EXPECT_EQ(said, "");
    EXPECT_EQ(activeScreens.front(), &menu);
    EXPECT_EQ(menu.selection, MENU_SOUND);
    EXPECT_EQ(resumeScreen, &endoflevel);
    // A loss seen in the menu does not pause play started afterwards.
    EXPECT_FALSE(FrameStart(&game));

    // A title demo (or a replay) plays on, and the player's resume point stays.
    loop_focus_out();
    EXPECT_FALSE(FrameStart(&replayScreen, &said));
    EXPECT_EQ(said, "");
    EXPECT_EQ(activeScreens.front(), &replayScreen);
    EXPECT_EQ(resumeScreen, &endoflevel);
}

// The focus handed away and back between two frames (from the window under the pointer to the
// same window named explicitly, say) leaves the game playing; a loss after a gain pauses.
TEST_F(LoopFocus, OnlyAFocusStillLostAtTheFrameCounts) {
    EXPECT_FALSE(FrameStart(&game)) << "no loss at all";
    loop_focus_out();
    loop_focus_in();
    EXPECT_FALSE(FrameStart(&game));
    EXPECT_EQ(activeScreens.front(), &game);
    loop_focus_in();
    loop_focus_out();
    EXPECT_TRUE(FrameStart(&game));
    EXPECT_EQ(activeScreens.front(), &menu);
}

} // namespace

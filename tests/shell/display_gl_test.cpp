/*
 * Calls setup_screen on a real display and checks what it leaves in the globals: the loaded
 * datafile and fonts, the screen size and the fullscreen flag. Every test starts in the run
 * directory with the same requested sizes, and some then change them. Nothing is unloaded between
 * tests, so media loaded by one is still there for the next in the same process.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <string>
#include <unistd.h>

#include "gl_support.h"
#include "render/fudgefont.h"
#include "shell/Display.h"

#ifndef GRUBBO_RUN_DIR
#error "GRUBBO_RUN_DIR names the built run directory"
#endif

namespace {

// setup_screen reads the real media and fonts from the run directory, as the game does.
class SetupScreen : public testing::Test {
  protected:
    std::string old_dir;
    static void SetUpTestSuite() { install_fudgefont(); }
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_dir = cwd;
        ASSERT_EQ(chdir(GRUBBO_RUN_DIR), 0);
        // The window and full-screen sizes differ, so SCREEN_W and SCREEN_H tell which one opened.
        win_w = 800;
        win_h = 600;
        fs_w = 1280;
        fs_h = 1024;
    }
    void TearDown() override { EXPECT_EQ(chdir(old_dir.c_str()), 0); }
};

TEST_F(SetupScreen, OpensAWindowAndReloadsEverythingEachTime) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup_screen(0), 0);
    const std::string first = testing::internal::GetCapturedStdout();
    // Holds only while no datafile is loaded yet, so this test must run before the others that
    // call setup_screen.
    EXPECT_EQ(first.find("Unloading datafile"), std::string::npos) << first;
    ASSERT_NE(data, nullptr);
    ASSERT_NE(fMenu, nullptr);
    ASSERT_NE(fTitle, nullptr);
    ASSERT_NE(fDialog, nullptr);
    EXPECT_EQ(SCREEN_W, 800);
    EXPECT_EQ(SCREEN_H, 600);

    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl_test_pixel(5, 300), (Rgb{8, 191, 233})) << "cleared to the sky blue";

    testing::internal::CaptureStdout();
    EXPECT_EQ(setup_screen(0), 0);
    const std::string second = testing::internal::GetCapturedStdout();
    // A backward search from position 0 can match only at the start, so the unloading message must
    // come first.
    EXPECT_EQ(second.rfind("Unloading datafile at 0x", 0), 0u) << second;
    EXPECT_NE(data, nullptr);
    EXPECT_NE(fMenu, nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SetupScreen, RefusedFullScreenFallsBackToTheWindow) {
    fs_w = 100000; // no display mode this size
    fs_h = 100000;
    // Starts at the wrong answer, so the check for 0 passes only if setup_screen writes it.
    fullscreen = -1; // the display was full screen before
    EXPECT_EQ(setup_screen(-1), 0);
    EXPECT_EQ(fullscreen, 0) << "fullscreen says what opened";
    EXPECT_EQ(SCREEN_W, win_w);
    EXPECT_EQ(SCREEN_H, win_h);
}

TEST_F(SetupScreen, WindowTakesTheRequestedShape) {
    win_w = 960;
    win_h = 600;
    EXPECT_EQ(setup_screen(0), 0);
    EXPECT_EQ(SCREEN_W, 960);
    EXPECT_EQ(SCREEN_H, 600);
}

} // namespace

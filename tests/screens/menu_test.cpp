/*
 * Feeds key codes to the menu and other screens one frame at a time through Press, then checks the
 * marker, the labels, the active screen and the shared globals. Press's result tells whether a key
 * ended the frame, and done tells whether the game is to quit. Volumes go through the real
 * set_volume and get_volume, while display changes go through the replaceable menu_setup_screen
 * pointer, so no window has to change. Settings, screenmode, cutscene and resumeScreen are shared
 * state, so a test sets what it depends on before pressing keys. The last tests start a child
 * process for the browser and check that nothing is left to reap.
 */
#include "screens_fixture.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "characters/Pig.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "platform/Browser.h"
#include "screens/Menu.h"
#include "platform/Display.h"
#include "platform/Settings.h"

using MenuTest = ScreensTest;

// Each row gives the starting item, the keys of one frame and the item expected after it. The
// marker stops at the ends instead of wrapping: Up on 0 stays on 0 and Down on 7 stays on 7.
// Escape jumps to 7 without quitting, and keys the menu does not use leave the marker alone.
TEST_F(MenuTest, KeysMoveTheMarkerWithinTheList) {
    const SelectionCase cases[] = {
        {0, {KEY_UP}, 0},
        {7, {KEY_DOWN}, 7},
        {0, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 3},
        {3, {KEY_UP, KEY_DOWN, KEY_UP}, 2},
        {2, {KEY_ESC}, 7},
        {2, {KEY_SPACE, KEY_A}, 2},
    };
    for (const SelectionCase& c : cases) {
        menu.selection = c.start;
        EXPECT_FALSE(Press(menu, c.codes));
        EXPECT_EQ(menu.selection, c.selection) << "from " << c.start;
        EXPECT_FALSE(done);
    }
}

// Keys of one frame are handled in order, and each sees what the one before it did. Escape moves
// the marker from 0 to the exit item, so the Enter behind it quits; judged against the marker as
// the frame began, Enter would act on item 0.
TEST_F(MenuTest, EscapeThenEnterInOneFrameExits) {
    menu.selection = 0;
    EXPECT_TRUE(Press(menu, {KEY_ESC, KEY_ENTER}));
    EXPECT_TRUE(done);
}

TEST_F(MenuTest, EnterOnAVolumeItemChangesNothingButEndsTheFrame) {
    // The menu has to be on the active stack, or the later check that it is still the active
    // screen would have nothing to find.
    activeScreens.push_back(&menu);
    for (int item : {MENU_MUSIC, MENU_SOUND}) {
        menu.selection = item;
        EXPECT_TRUE(Press(menu, {KEY_ENTER}));
        EXPECT_EQ(Active(), &menu);
        EXPECT_FALSE(done);
    }
}

// The first argument of set_volume is the sound and the second the music, each up to 255. A frame
// without keys is enough to refresh the labels: 191 of 255 is 74.9%, shown rounded as 75%.
TEST_F(MenuTest, VolumeLabelsFollowAllegrosVolumes) {
    set_volume(255, 191);
    Press(menu, {});
    EXPECT_EQ(menu.items[MENU_MUSIC], "Music Volume: 75%");
    EXPECT_EQ(menu.items[MENU_SOUND], "Sound Volume: 100%");
}

// One press at 1/60 s moves the volume by 8, so music goes from 191 to 199 or 183. Steps stop at
// the limits: 250 goes to 255 and 5 goes to 0. A very short frame of 0.001 s still moves it by 1,
// so a press is never lost to rounding. On an item that is no volume, Right changes neither value.
TEST_F(MenuTest, LeftAndRightStepTheChosenVolume) {
    struct Case {
        int item, digi, midi, code;
        float dt;
        int digiAfter, midiAfter;
    } cases[] = {
        {MENU_MUSIC, 255, 191, KEY_RIGHT, 1.0f / 60, 255, 199},
        {MENU_MUSIC, 255, 191, KEY_LEFT, 1.0f / 60, 255, 183},
        {MENU_SOUND, 250, 100, KEY_RIGHT, 1.0f / 60, 255, 100},
        {MENU_SOUND, 5, 100, KEY_LEFT, 1.0f / 60, 0, 100},
        {MENU_MUSIC, 255, 100, KEY_RIGHT, 0.001f, 255, 101},
        {MENU_NEW_GAME, 200, 100, KEY_RIGHT, 1.0f / 60, 200, 100},
    };
    for (const Case& c : cases) {
        set_volume(c.digi, c.midi);
        Press(menu, {}); // reads the volumes back, as the first frame on the menu does
        menu.selection = c.item;
        Press(menu, {c.code}, c.dt);
        // Starting from -1, which is no volume, makes a get_volume that filled in nothing fail the
        // checks.
        int digi = -1, midi = -1;
        get_volume(&digi, &midi);
        EXPECT_EQ(digi, c.digiAfter) << "item " << c.item << " from " << c.digi;
        EXPECT_EQ(midi, c.midiAfter) << "item " << c.item << " from " << c.midi;
    }
}

// The percentages follow from the steps: one Right takes the music from 191 to 199, which is 78%,
// and two Lefts in the same frame take the sound from 255 to 239, which is 94%. On New Game the
// same keys leave both volumes alone.
TEST_F(MenuTest, FirstFrameStepsFromTheVolumesSetAtStartUp) {
    // Keys pressed while the window opens land in the menu's first frame, before it has shown
    // a volume. Whatever the menu read before, they step from the volumes set at start-up.
    struct Case {
        const char* what;
        int item;
        std::vector<int> codes;
        int digiAfter, midiAfter;
        const char* music;
        const char* sound;
    } cases[] = {
        {"Left and Right on New Game",
         MENU_NEW_GAME,
         {KEY_LEFT, KEY_RIGHT, KEY_LEFT},
         255,
         191,
         "Music Volume: 75%",
         "Sound Volume: 100%"},
        {"Right on the music",
         MENU_MUSIC,
         {KEY_RIGHT},
         255,
         199,
         "Music Volume: 78%",
         "Sound Volume: 100%"},
        {"Left on the sound",
         MENU_SOUND,
         {KEY_LEFT, KEY_LEFT},
         239,
         191,
         "Music Volume: 75%",
         "Sound Volume: 94%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu is first made to read zeros, then the volumes change with no frame in between.
        // A menu stepping from what it remembered would take the music to 8 instead of 199 on the
        // first Right.
        set_volume(0, 0);
        Press(menu, {});      // an earlier frame read other volumes
        set_volume(255, 191); // start-up's volumes
        menu.selection = c.item;
        Press(menu, c.codes, 1.0f / 60);
        int digi = -1, midi = -1;
        get_volume(&digi, &midi);
        EXPECT_EQ(digi, c.digiAfter);
        EXPECT_EQ(midi, c.midiAfter);
        EXPECT_EQ(menu.items[MENU_MUSIC], c.music);
        EXPECT_EQ(menu.items[MENU_SOUND], c.sound);
    }
}

// Holds the full-screen wishes in the order they were made. It lives at file scope because
// menu_setup_screen is a plain function pointer and cannot carry state; it also outlasts a test,
// so a test that counts requests clears it first.
static std::vector<bool> display_requests;
// What the fake answers: true for a full screen, false for a window. The menu takes this answer,
// not its own wish, as the new display state.
static bool display_result = false;
// Stands in for the display setup: it notes what was asked for and gives the prepared answer, so a
// refused full screen can be played through without a real display.
static bool fake_setup_screen(bool want_fullscreen) {
    display_requests.push_back(want_fullscreen);
    return display_result;
}

TEST_F(MenuTest, ShapeItemCyclesThroughTheThreeShapes) {
    menu_setup_screen = fake_setup_screen;
    display_requests.clear();
    display_result = false;
    menu.selection = MENU_SHAPE;
    // The label names the shape the next Enter will bring, not the current one. The first Enter
    // sets screenmode to 1 and offers tallscreen; the second sets 2 and offers standard; the third
    // returns to 0 and offers widescreen. This expects screenmode to be 0 at the start.
    const char* labels[] = {"Switch to tallscreen mode", "Switch to standard mode",
                            "Switch to widescreen mode"};
    const int shapes[] = {1, 2, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(Press(menu, {KEY_ENTER}));
        EXPECT_EQ(menu.items[MENU_SHAPE], labels[i]);
        EXPECT_EQ(screenmode, shapes[i]);
    }
    // Each change of shape sets the screen up again and keeps the present mode, here a window, so
    // three changes give three requests for false.
    EXPECT_EQ(display_requests, (std::vector<bool>{false, false, false}));
}

// A shape change asks for full screen because the game was in it. When that is refused, the
// display flag and the label must both fall back to the window; a flag left true would make the
// next toggle ask for a window.
TEST_F(MenuTest, ARefusedFullScreenShapeLeavesAWindowAndSaysSo) {
    menu_setup_screen = fake_setup_screen;
    display_requests.clear();
    display_fullscreen = true;
    display_result = false; // the new shape's full-screen size is refused: a window opened
    menu.selection = MENU_SHAPE;
    EXPECT_TRUE(Press(menu, {KEY_ENTER}));
    EXPECT_EQ(display_fullscreen, false);
    EXPECT_EQ(menu.items[MENU_DISPLAY], "Fullscreen Mode");
    // The next toggle asks for full screen again instead of for the window it already is.
    menu.selection = MENU_DISPLAY;
    display_result = true;
    EXPECT_TRUE(Press(menu, {KEY_ENTER}));
    EXPECT_EQ(display_requests, (std::vector<bool>{true, true}));
    EXPECT_EQ(menu.items[MENU_DISPLAY], "Windowed Mode");
}

// What the player changes in the menu is what the settings file keeps; what they do not touch
// (volumes set from elsewhere, a full screen the display refused) is not.
TEST_F(MenuTest, ChangesInTheMenuReachTheKeptSettings) {
    // The settings are global, so they are put aside here and put back at the end for the tests
    // that follow.
    const Settings saved = settings;
    menu_setup_screen = fake_setup_screen;
    settings = Settings();
    set_volume(255, 191);
    Press(menu, {});
    // If a frame that merely reads the volumes also stored them, the settings would now hold 50
    // for the music and 100 for the sound.
    set_volume(100, 50); // not through the menu's keys
    Press(menu, {});
    EXPECT_EQ(settings.musicVolume, 191);
    EXPECT_EQ(settings.soundVolume, 255);

    // From known volumes, one Left each takes the music from 191 to 183 and the sound from 255 to
    // 247, and the settings must follow.
    set_volume(255, 191);
    menu.selection = MENU_MUSIC;
    Press(menu, {KEY_LEFT}, 1.0f / 60);
    EXPECT_EQ(settings.musicVolume, 183);
    menu.selection = MENU_SOUND;
    Press(menu, {KEY_LEFT}, 1.0f / 60);
    EXPECT_EQ(settings.soundVolume, 247);

    display_fullscreen = false;
    display_result = false; // full screen refused: the window is what is kept
    menu.selection = MENU_DISPLAY;
    Press(menu, {KEY_ENTER});
    EXPECT_FALSE(settings.fullscreen);
    display_result = true;
    // The refusal left the game in a window, so this second Enter asks for full screen again. Now
    // it is granted, and the settings take it over.
    Press(menu, {KEY_ENTER});
    EXPECT_TRUE(settings.fullscreen);

    screenmode = 0;
    menu.selection = MENU_SHAPE;
    Press(menu, {KEY_ENTER});
    EXPECT_EQ(settings.shape, 1);
    // A failed EXPECT does not leave the test, so this clean-up is reached even when a check above
    // has failed.
    settings = saved;
    screenmode = 0;
    display_fullscreen = false;
}

// The request is the opposite of the state before, while flag and label follow the answer. The
// middle row tells the two apart: full screen is asked for, false comes back, and the label goes
// on offering full screen.
TEST_F(MenuTest, DisplayLabelFollowsWhatTheDisplayBecame) {
    menu_setup_screen = fake_setup_screen;
    struct Case {
        bool before, result;
        bool request;
        const char* label;
    } cases[] = {
        {false, true, true, "Windowed Mode"},
        {false, false, true, "Fullscreen Mode"}, // full screen refused: still a window
        {true, false, false, "Fullscreen Mode"},
    };
    for (const Case& c : cases) {
        display_requests.clear();
        display_fullscreen = c.before;
        display_result = c.result;
        menu.selection = MENU_DISPLAY;
        Press(menu, {KEY_ENTER});
        EXPECT_EQ(display_fullscreen, c.result);
        EXPECT_EQ(display_requests, std::vector<bool>{c.request});
        EXPECT_EQ(menu.items[MENU_DISPLAY], c.label);
    }
}

TEST_F(MenuTest, NewGameStartsTheOpeningWithAFreshGame) {
    // Leftovers of an earlier game are planted in the cutscene, the completed levels, both scores
    // and the resume target, so that each reset has something to clear.
    cutscene.scene = 2;
    cutscene.line = 5;
    game.completed[0] = game.completed[2] = true;
    player.score = player.levelStartScore = 1234;
    resumeScreen = &endoflevel;
    menu.selection = MENU_NEW_GAME;
    EXPECT_TRUE(Press(menu, {KEY_ENTER}));
    EXPECT_EQ(Active(), &cutscene);
    EXPECT_EQ(cutscene.scene, 0);
    EXPECT_EQ(cutscene.line, 0);
    EXPECT_EQ(resumeScreen, &cutscene);
    for (bool c : game.completed)
        EXPECT_FALSE(c);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.levelStartScore, 0);
}

TEST_F(MenuTest, ResumeGoesToTheRecordedScreen) {
    // The resume target is set by hand here, which tests the menu's half alone; the next test lets
    // the screens record it themselves through Escape.
    GameScreen* expected[] = {&game, &cutscene, &endoflevel};
    for (GameScreen* screen : expected) {
        resumeScreen = screen;
        menu.selection = MENU_RESUME;
        EXPECT_TRUE(Press(menu, {KEY_ENTER}));
        EXPECT_EQ(Active(), screen);
    }
    // Resumed as it was left: the level-complete pause goes on where it stopped.
    endoflevel.elapsed = 2.5f;
    resumeScreen = &endoflevel;
    EXPECT_TRUE(Press(menu, {KEY_ENTER}));
    EXPECT_EQ(endoflevel.elapsed, 2.5f);
}

TEST_F(MenuTest, ResumeReturnsToWhicheverScreenWasLeft) {
    struct Case {
        GameScreen* screen;
        int line;
    } cases[] = {{&game, 0}, {&cutscene, 3}, {&endoflevel, 0}, {&cutscene, 11}, {&game, 0}};
    // The cutscene and the game each come up twice with another screen in between, so a target
    // kept from an earlier round would show. The cutscene's line must survive the trip through the
    // menu too: 3 the first time, 11 the second.
    for (const Case& c : cases) {
        cutscene.line = c.line;
        screen_switch(c.screen);
        EXPECT_TRUE(Press(*c.screen, {KEY_ESC}, 0.01f));
        ASSERT_EQ(Active(), &menu);
        menu.selection = MENU_RESUME;
        Press(menu, {KEY_ENTER});
        EXPECT_EQ(Active(), c.screen);
        EXPECT_EQ(cutscene.line, c.line);
    }
}

// Back from an interruption the marker stands on "Resume Game", so the Enter a player presses to
// go back resumes; after a game that ended, and at start-up, it stands on "New Game".
TEST_F(MenuTest, MarkerOpensOnResumeAfterAnInterruptionAndOnNewGameAfterAGame) {
    struct Case {
        const char* what;
        GameScreen* screen;
        // Puts the screen into the state in which the key is pressed. The lambdas capture nothing
        // and change the global cutscene, which lets them be stored as plain function pointers.
        void (*prepare)();
        std::vector<int> codes;
        int selection;
    } cases[] = {
        {"Escape in play", &game, [] {}, {KEY_ESC}, MENU_RESUME},
        {"Escape in a line of the opening",
         &cutscene,
         [] { cutscene.line = 3; },
         {KEY_ESC},
         MENU_RESUME},
        {"Escape at the area choice",
         &cutscene,
         [] { cutscene.line = AREA_CHOICE_LINE; },
         {KEY_ESC},
         MENU_RESUME},
        {"Escape on the level-complete screen", &endoflevel, [] {}, {KEY_ESC}, MENU_RESUME},
        {"\"No, thank you\" after a game over",
         &cutscene,
         [] {
             cutscene.scene = GAME_OVER_SCENE;
             cutscene.line = RETRY_CHOICE_LINE;
             cutscene.selection = 1;
         },
         {KEY_ENTER},
         MENU_NEW_GAME},
        {"the last line of the ending",
         &cutscene,
         [] {
             cutscene.scene = GAME_OVER_SCENE - 1;
             cutscene.line = 0;
             // Walks to the last line of the scene: it stops when the next line has speaker -1,
             // which marks the end, or when the script has no more room. The bound is tested
             // first, so the lookup stays inside the array.
             while (cutscene.line + 1 < SCRIPT_LINES &&
                    dialogue[cutscene.scene][cutscene.line + 1].speaker != -1)
                 cutscene.line++;
         },
         {KEY_SPACE},
         MENU_NEW_GAME},
    };
    EXPECT_EQ(menu.selection, MENU_NEW_GAME) << "at start-up";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker starts on three different items, so the expected one must come from how the
        // menu was entered and not from where it last stood.
        for (int before : {int(MENU_NEW_GAME), int(MENU_RESUME), int(MENU_SOUND)}) {
            menu.selection = before;
            // A fresh cutscene drops what the round before left. The preparation runs after the
            // switch, so its scene and line are what the key meets.
            cutscene = Cutscene();
            screen_switch(c.screen);
            c.prepare();
            EXPECT_TRUE(Press(*c.screen, c.codes, 0.01f));
            ASSERT_EQ(Active(), &menu);
            EXPECT_EQ(menu.selection, c.selection) << "left on item " << before;
        }
        // Escape on the menu still only marks "Exit".
        EXPECT_FALSE(Press(menu, {KEY_ESC}));
        EXPECT_EQ(menu.selection, MENU_EXIT);
        EXPECT_EQ(Active(), &menu);
    }
}

// The interrupted screen comes back as it was left with the Enter that follows.
TEST_F(MenuTest, EnterAfterEscapeResumesTheScreenLeft) {
    GameScreen* screens[] = {&game, &cutscene, &endoflevel};
    for (GameScreen* screen : screens) {
        // The marker is not set anywhere in this loop: Enter resumes because Escape has already
        // put it on the resume item.
        screen_switch(screen);
        endoflevel.elapsed = 1.5f;
        cutscene.line = 2;
        ASSERT_TRUE(Press(*screen, {KEY_ESC}, 0.01f));
        ASSERT_EQ(Active(), &menu);
        EXPECT_TRUE(Press(menu, {KEY_ENTER}));
        EXPECT_EQ(Active(), screen);
        // The screen that receives Escape still runs its frame of 0.01 s, so the pause goes from
        // 1.5 to 1.51 when it is the one left, and stays at 1.5 for the others. The comparison
        // allows for float rounding.
        EXPECT_NEAR(endoflevel.elapsed, screen == &endoflevel ? 1.51f : 1.5f, 1e-5);
        EXPECT_EQ(cutscene.line, 2);
    }
}

// The kind follows from width divided by height: 1920 by 1080 gives 1.78, 1280 by 1024 gives 1.25,
// and both 1024 by 768 and 1600 by 1200 give 4/3. The last check passes 4/3 directly, so the
// standard shape must accept that very value.
TEST_F(MenuTest, MonitorLineNamesTheDesktopShape) {
    struct Case {
        int w, h;
        const char* kind;
    } cases[] = {{1920, 1080, "Widescreen"},
                 {1280, 1024, "Tallscreen"},
                 {1024, 768, "Standard"},
                 {1600, 1200, "Standard"}};
    for (const Case& c : cases)
        EXPECT_STREQ(monitor_kind(float(c.w) / float(c.h)), c.kind) << c.w;
    EXPECT_STREQ(monitor_kind(4.0f / 3.0f), "Standard");
}

TEST_F(MenuTest, WebPageOpensWithTheAddressAsOneArgumentAndNoShell) {
    const std::string bin = Scratch("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    {
        // This fake launcher writes the number of its arguments and the first of them. It writes
        // to a temporary name and then renames it, so the waiting loop cannot read a half-written
        // file. PATH will hold nothing but this folder, hence the full path to mv.
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << Scratch("opened.tmp") << "\"\n"
               << "/bin/mv \"" << Scratch("opened.tmp") << "\" \"" << Scratch("opened") << "\"\n";
    }
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = getenv("PATH");
    setenv("PATH", bin.c_str(), 1);
    // The space, semicolon, quote and $( ) all mean something to a shell. Passed through one, the
    // address would be split and the touch would create a file; passed as a plain argument, it
    // arrives unchanged.
    const std::string url = "https://quorvals.example/a b;touch " + Scratch("pwned") + "'$(id)";
    browser_open(url.c_str());
    setenv("PATH", oldPath.c_str(), 1);

    // The launcher runs detached; wait for its file, however long the machine takes.
    std::ifstream opened;
    // Polls every 5 ms, up to 2000 times, which gives the launcher at least ten seconds before the
    // test fails.
    for (int tries = 0; tries < 2000 && !opened.is_open(); tries++) {
        opened.open(Scratch("opened"));
        if (!opened.is_open())
            usleep(5000);
    }
    ASSERT_TRUE(opened.is_open());
    const std::string seen{std::istreambuf_iterator<char>(opened), {}};
    EXPECT_EQ(seen, "1|" + url);
    EXPECT_FALSE(std::ifstream(Scratch("pwned")).is_open());
    errno = 0;
    // With no child at all, waitpid returns -1 and sets ECHILD; a child still running would give 0
    // and a finished one its process id. So the launcher must not remain a child of the game.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left to reap";
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(MenuTest, MissingBrowserLauncherIsIgnored) {
    const std::string oldPath = getenv("PATH");
    // PATH now names a folder without a launcher, so starting it fails. The call must still return
    // and leave no child behind.
    setenv("PATH", dir.c_str(), 1);
    browser_open(band_website);
    setenv("PATH", oldPath.c_str(), 1);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

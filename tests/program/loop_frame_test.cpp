#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <xalleg.h>

#include "gl_support.h"
#include "scratch_dir.h"
#include "platform/Display.h"
#include "platform/Datafile.h"
#include "platform/Timer.h"
#include "platform/Paths.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "program/FrameLoop.h"

namespace {

const Rgb sky{8, 191, 233};
const Rgb red{255, 0, 0};

// Paints a red band across the top left, so a screenshot shows which way up its rows are.
struct Painter : GameScreen {
    bool change = false;
    int updates = 0, draws = 0;
    bool Update(float) override {
        updates++;
        if (change)
            screen_switch(this);
        return change;
    }
    void Draw(BITMAP*) override {
        draws++;
        glDisable(GL_TEXTURE_2D);
        glColor3ub(255, 0, 0);
        glRecti(0, 0, 100, 20);
    }
};

// The red band again, named: a picture that follows from nothing else.
struct StillPainter : Painter {
    bool PictureKey(std::string& key) const override {
        key = "red band";
        return true;
    }
};

// What the game's window shows, read through the X server on a connection of the test's own: a
// kept picture lives there, not in the frame being drawn.
Rgb window_pixel(Display* d, Window w, int x, int y) {
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return {0, 0, 0};
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// The whole window as the X server shows it, one pixel value for each.
std::vector<unsigned long> window_pixels(Display* d, Window w) {
    std::vector<unsigned long> pixels;
    XImage* img = XGetImage(d, w, 0, 0, 800, 600, AllPlanes, ZPixmap);
    if (!img)
        return pixels;
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++)
            pixels.push_back(XGetPixel(img, x, y) & 0xffffff);
    XDestroyImage(img);
    return pixels;
}

Rgb bitmap_pixel(BITMAP* b, int x, int y) {
    const int c = getpixel(b, x, y);
    return {uint8_t(getr_depth(bitmap_color_depth(b), c)),
            uint8_t(getg_depth(bitmap_color_depth(b), c)),
            uint8_t(getb_depth(bitmap_color_depth(b), c))};
}

// The names in the current directory, sorted.
std::vector<std::string> dir_entries() {
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

class LoopFrame : public testing::Test {
  protected:
    ScratchDir scratch{"loop"};
    const std::string& dir = scratch.Path();
    std::string old_dir;
    Timer timer;
    std::vector<int> keylist;
    Painter painter;

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_dir = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        gl_test_reset();
        glClearColor(0.03125f, 0.75f, 0.9140625f, 0.0f);
        while (glGetError() != GL_NO_ERROR) {
        }
        done = false;
        activeScreens = {&painter};
    }
    void TearDown() override {
        key[KEY_F12] = 0;
        activeScreens.clear();
        done = false;
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
    }
};

TEST_F(LoopFrame, AFullFrameShowsTheScreensAndF12SavesIt) {
    key[KEY_F12] = 1;
    EXPECT_TRUE(loop_frame(timer, keylist));
    EXPECT_EQ(painter.updates, 1);
    EXPECT_EQ(painter.draws, 1);

    BITMAP* shot = load_bitmap("grubbo.bmp", nullptr);
    ASSERT_NE(shot, nullptr) << "F12 wrote no grubbo.bmp";
    EXPECT_EQ(shot->w, 800);
    EXPECT_EQ(shot->h, 600);
    EXPECT_TRUE(near(bitmap_pixel(shot, 5, 300), sky));
    EXPECT_TRUE(near(bitmap_pixel(shot, 50, 10), red)) << "rows saved upside down";
    EXPECT_TRUE(near(bitmap_pixel(shot, 50, 590), sky)) << "rows saved upside down";
    // The fps text: black, right-aligned 10 px from the right edge, 10 px from the top.
    int black = 0;
    for (int y = 10; y < 18; y++)
        for (int x = 700; x < 790; x++)
            black += bitmap_pixel(shot, x, y) == Rgb{0, 0, 0};
    EXPECT_GT(black, 20);
    for (int x = 700; x < 800; x++)
        EXPECT_TRUE(near(bitmap_pixel(shot, x, 20), sky)) << "text below its line at x " << x;
    EXPECT_TRUE(near(bitmap_pixel(shot, 795, 14), sky));
    destroy_bitmap(shot);
}

// A frame that would draw the picture on screen again draws nothing and the window keeps showing
// it; once the window has been drawn over and uncovered, the next frame draws it again.
TEST_F(LoopFrame, AKeptPictureStaysOnScreenUntilTheWindowIsUncovered) {
    StillPainter still;
    activeScreens = {&still};
    window_mark_opened(); // as display_open does: the window's exposures are heard from here
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window w = _xwin.window;
    std::vector<int> none;
    // Every wait below together stays under a second of frames, after which a kept picture is
    // drawn again anyway.
    const float dt = 0.0001f;
    ASSERT_EQ(loop_run_components(none, dt, "fps: 60"), FrameRun::drawn);
    allegro_gl_flip();
    EXPECT_EQ(loop_run_components(none, dt, "fps: 60"), FrameRun::kept);
    EXPECT_EQ(loop_run_components(none, dt, "fps: 60"), FrameRun::kept);
    EXPECT_TRUE(near(window_pixel(other, w, 50, 10), red)) << "the kept picture left the window";
    EXPECT_EQ(still.draws, 1);

    // Another window's pixels over the game's, then gone: the X server tells of the uncovered
    // part as it does when a window above is closed.
    GC gc = XCreateGC(other, w, 0, nullptr);
    XSetForeground(other, gc, 0x000000);
    XFillRectangle(other, w, gc, 0, 0, 200, 100);
    XFreeGC(other, gc);
    XClearArea(other, w, 0, 0, 200, 100, True);
    XSync(other, False);
    EXPECT_FALSE(near(window_pixel(other, w, 50, 10), red));
    FrameRun run = FrameRun::kept;
    // The news comes on the game's own connection: wait for it, not for a time.
    for (int i = 0; i < 5000 && run == FrameRun::kept; i++) {
        run = loop_run_components(none, dt, "fps: 60");
        if (run == FrameRun::kept)
            usleep(1000);
    }
    ASSERT_EQ(run, FrameRun::drawn) << "the uncovered window was not drawn again";
    allegro_gl_flip();
    EXPECT_TRUE(near(window_pixel(other, w, 50, 10), red));
    EXPECT_EQ(loop_run_components(none, dt, "fps: 60"), FrameRun::kept);
    XCloseDisplay(other);
}

// Where only the frame rate's text changed, only its part of the frame is made and shown: the
// window then shows what a whole new frame would, a longer old text wiped too.
TEST_F(LoopFrame, ANewFrameRateAloneShowsWhatAWholeFrameWould) {
    ASSERT_TRUE(display_region_possible()) << "the driver copies no part of a frame";
    StillPainter still;
    activeScreens = {&still};
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window w = _xwin.window;
    const float dt = 0.0001f; // far from a second of frames, after which all is drawn again
    std::vector<int> none;
    FrameRun run = loop_run_components(none, dt, "fps: 1000");
    ASSERT_EQ(run, FrameRun::drawn);
    loop_show(run, "fps: 1000");
    const std::vector<unsigned long> before = window_pixels(other, w);

    const long regions = loop_regions_drawn(), frames = loop_frames_drawn();
    run = loop_run_components(none, dt, "fps: 7");
    ASSERT_EQ(run, FrameRun::region);
    loop_show(run, "fps: 7");
    EXPECT_EQ(loop_regions_drawn(), regions + 1);
    EXPECT_EQ(loop_frames_drawn(), frames);
    const std::vector<unsigned long> part = window_pixels(other, w);
    EXPECT_NE(part, before) << "the new text was not shown";

    std::vector<int> pressed{KEY_F1}; // a key has the whole frame drawn
    run = loop_run_components(pressed, dt, "fps: 7");
    ASSERT_EQ(run, FrameRun::drawn);
    loop_show(run, "fps: 7");
    const std::vector<unsigned long> whole = window_pixels(other, w);
    ASSERT_EQ(part.size(), whole.size());
    int differ = 0;
    for (size_t i = 0; i < whole.size(); i++)
        differ += part[i] != whole[i];
    EXPECT_EQ(differ, 0) << "pixels that the text alone left unlike a whole frame";
    XCloseDisplay(other);
}

// A new screenshot replaces the old file whole (a reader never sees it half-written): the old
// file's other name still holds the old bytes, and nothing else is left in the folder.
TEST_F(LoopFrame, F12ReplacesTheOldScreenshotWholeAndLeavesNoTemporaryFile) {
    FILE* f = fopen("grubbo.bmp", "wb");
    ASSERT_NE(f, nullptr);
    fputs("old", f);
    fclose(f);
    ASSERT_EQ(link("grubbo.bmp", "old.bmp"), 0);

    key[KEY_F12] = 1;
    EXPECT_TRUE(loop_frame(timer, keylist));
    EXPECT_TRUE(loop_frame(timer, keylist)); // held: saved again over the first one

    EXPECT_EQ(dir_entries(), (std::vector<std::string>{"grubbo.bmp", "old.bmp"}));
    EXPECT_EQ(file_size_ex("old.bmp"), 3) << "the old file was rewritten in place";
    BITMAP* shot = load_bitmap("grubbo.bmp", nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 800);
    destroy_bitmap(shot);
    remove("old.bmp");
}

// The keyboard buffer, fed through Allegro's keyboard hooks (there is no keyboard driver here).
int typed_f12 = 0; // presses of F12 waiting in the buffer
int typed_keypressed() {
    return typed_f12 > 0;
}
int typed_readkey() {
    typed_f12--;
    return KEY_F12 << 8;
}

// Each press of F12 that comes through the keyboard buffer says once on standard output that its
// picture is saved, however long the key is held, and also when the release and the next press
// fall between two frames: the end-to-end tests count these lines to know a press was seen.
TEST_F(LoopFrame, EachPressOfF12IsReportedOnce) {
    install_keyboard_hooks(typed_keypressed, typed_readkey);
    testing::internal::CaptureStdout();
    key[KEY_F12] = 1;
    typed_f12 = 1;
    loop_frame(timer, keylist);
    loop_frame(timer, keylist); // held
    typed_f12 = 1;              // released and pressed again before this frame
    loop_frame(timer, keylist);
    key[KEY_F12] = 0;
    loop_frame(timer, keylist);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    install_keyboard_hooks(nullptr, nullptr);
    EXPECT_EQ(out, "Screenshot saved to grubbo.bmp\nScreenshot saved to grubbo.bmp\n");
}

// Taps quicker than the frames: every press in the buffer is a picture and a line, also when
// the key is up again by the frame that reads them, and when several wait in one frame.
TEST_F(LoopFrame, EveryTapOfF12IsAPictureAndALine) {
    struct Case {
        const char* name;
        int presses; // waiting in the buffer at the frame
        bool held;   // F12 still down then
        int lines;
    } cases[] = {
        {"one tap, the key up again", 1, false, 1},
        {"three taps in one frame", 3, false, 3},
        {"two taps, the second held", 2, true, 2},
        {"held, no new press", 0, true, 0},
    };
    install_keyboard_hooks(typed_keypressed, typed_readkey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove("grubbo.bmp");
        testing::internal::CaptureStdout();
        key[KEY_F12] = c.held;
        typed_f12 = c.presses;
        loop_frame(timer, keylist);
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        std::string expected;
        for (int i = 0; i < c.lines; i++)
            expected += "Screenshot saved to grubbo.bmp\n";
        EXPECT_EQ(out, expected);
        EXPECT_EQ(access("grubbo.bmp", F_OK) == 0, c.presses > 0 || c.held);
    }
    key[KEY_F12] = 0;
    install_keyboard_hooks(nullptr, nullptr);
}

// Into a folder that does not exist nothing is written, and no temporary file is left anywhere.
TEST_F(LoopFrame, AScreenshotThatCannotBeWrittenLeavesNothing) {
    std::string reason;
    EXPECT_FALSE(screenshot_save("missing/grubbo.bmp", reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_TRUE(dir_entries().empty());
}

// An installed game keeps its screenshots in the player's folder, made on the first press; a
// folder that cannot be had gets one line naming the file and the reason, however long F12 is
// held, and nothing is written anywhere.
TEST_F(LoopFrame, ScreenshotsGoToThePlayersFolderAndAFailureIsToldOnce) {
    struct Case {
        const char* name;
        std::string folder; // the player's folder, under the scratch folder
        bool blocked;       // a plain file stands where the folder should be
        std::string lines;
    } cases[] = {
        {"made on first need", "share/grubbo", false,
         "Screenshot saved to " + dir + "/share/grubbo/grubbo.bmp\n"},
        {"a file in the way", "blocked/grubbo", true,
         "Could not save the screenshot to " + dir + "/blocked/grubbo/grubbo.bmp: " + dir +
             "/blocked/grubbo: Not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blocked) {
            FILE* f = fopen("blocked", "wb");
            ASSERT_NE(f, nullptr);
            fclose(f);
        }
        player_dir = dir + "/" + c.folder;
        install_keyboard_hooks(typed_keypressed, typed_readkey);
        testing::internal::CaptureStdout();
        key[KEY_F12] = 1;
        typed_f12 = 1; // one press, held for three frames
        for (int frame = 0; frame < 3; frame++)
            loop_frame(timer, keylist);
        key[KEY_F12] = 0;
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        install_keyboard_hooks(nullptr, nullptr);
        player_dir.clear();
        EXPECT_EQ(out, c.lines);
        EXPECT_EQ(access("grubbo.bmp", F_OK), -1) << "written into the working folder";
        EXPECT_EQ(access((dir + "/" + c.folder + "/grubbo.bmp").c_str(), F_OK), c.blocked ? -1 : 0);
    }
    std::filesystem::remove_all(dir + "/share");
    remove("blocked");
}

TEST_F(LoopFrame, WithoutF12NoScreenshotIsWritten) {
    EXPECT_TRUE(loop_frame(timer, keylist));
    EXPECT_EQ(access("grubbo.bmp", F_OK), -1);
}

TEST_F(LoopFrame, AScreenChangeSkipsDrawingFlipAndScreenshot) {
    painter.change = true;
    key[KEY_F12] = 1;
    EXPECT_FALSE(loop_frame(timer, keylist));
    EXPECT_EQ(painter.updates, 1);
    EXPECT_EQ(painter.draws, 0);
    EXPECT_EQ(access("grubbo.bmp", F_OK), -1);
}

TEST_F(LoopFrame, ClosingTheWindowEndsTheLoopLikeExit) {
    loop_close_button();
    EXPECT_FALSE(loop_frame(timer, keylist));
    EXPECT_TRUE(done);
    EXPECT_EQ(painter.updates, 0);
    // The request is used up: a later frame runs normally.
    done = false;
    EXPECT_TRUE(loop_frame(timer, keylist));
    EXPECT_FALSE(done);
}

// One note held for a long time: the song stays playing while the test looks.
std::vector<unsigned char> long_note_midi() {
    return {'M',  'T',  'h',  'd',  0,   0,  0, 6, 0,  0,    0,    1,  0,
            96,   'M',  'T',  'r',  'k', 0,  0, 0, 14, 0x00, 0x90, 60, 64, // note on at once
            0x8F, 0xFF, 0x7F, 0x80, 60,  64,                               // note off much later
            0x00, 0xFF, 0x2F, 0x00};                                       // end of track
}

class MusicRotation : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        install_timer();
        install_sound(DIGI_NONE, MIDI_NONE, nullptr);
    }
    void TearDown() override {
        stop_midi();
        for (MIDI*& m : midi) {
            if (m)
                destroy_midi(m);
            m = nullptr;
        }
        currentSong = -1;
    }
};

TEST_F(MusicRotation, WrapsAfterTheLastSongAndSkipsSongsThatFailedToLoad) {
    currentSong = -1;
    std::vector<int> played;
    for (int frame = 0; frame < 9; frame++) {
        loop_music_step();
        played.push_back(currentSong);
    }
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST_F(MusicRotation, APlayingSongIsLeftAloneUntilItEnds) {
    const ScratchDir scratch("rotation");
    const std::string path = scratch.File("long_note.mid");
    const std::vector<unsigned char> bytes = long_note_midi();
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    midi[2] = load_midi(path.c_str());
    remove(path.c_str());
    ASSERT_NE(midi[2], nullptr);

    currentSong = -1;
    std::vector<int> played;
    for (int frame = 0; frame < 6; frame++) {
        loop_music_step();
        played.push_back(currentSong);
    }
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 2, 2, 2}));
    stop_midi(); // the song ends: the next frame moves on
    loop_music_step();
    EXPECT_EQ(currentSong, 3);
}

} // namespace

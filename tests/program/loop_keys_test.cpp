/*
 * Checks how the frame loop gathers keyboard and joystick input into one list of key codes, and
 * how it runs the active screens with that list. Codes queued in typed_keys reach
 * loop_collect_keys through Allegro's keyboard hooks, while pad states are written straight into
 * Allegro's joystick globals, with joystick.sinceLastInput deciding whether the pad may speak yet.
 * The later tests put small recording screens into activeScreens and call loop_run_components,
 * then compare what ran, what was drawn and the FrameRun that came back. Nearly all of this state
 * is global, so each test sets what it depends on and the fixture puts the input side back.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <deque>
#include <vector>

#include "platform/Joystick.h"
#include "platform/Settings.h"
#include "program/FrameLoop.h"

namespace {

struct PadState {
    int y = 0;       // axis 1, -128..127
    int buttons = 2; // how many the pad has
    // Button indexes pressed at the same time; -1 marks an unused slot, which set_pad skips.
    int held[2] = {-1, -1};
};

void set_pad(const PadState& p) {
    num_joysticks = 1;
    JOYSTICK_INFO& j = joy[0];
    // Start from a zeroed pad, or buttons pressed by the previous case would still be down in this
    // one.
    j = JOYSTICK_INFO{};
    j.num_sticks = 1;
    j.stick[0].num_axis = 2;
    j.stick[0].axis[1].pos = p.y;
    j.num_buttons = p.buttons;
    for (int b : p.held)
        if (b >= 0)
            j.button[b].b = 1;
}

// The keyboard buffer, fed through Allegro's keyboard hooks (there is no keyboard driver here).
std::deque<int> typed_keys;
int typed_keypressed() {
    return !typed_keys.empty();
}
// Takes the oldest press, so it may be called only after typed_keypressed has returned nonzero:
// front() on an empty deque is undefined. Allegro's readkey format has the scan code above the low
// eight bits and the ASCII code in them, which stays 0 here.
int typed_readkey() {
    const int code = typed_keys.front();
    typed_keys.pop_front();
    return code << 8;
}

class LoopKeys : public testing::Test {
  protected:
    void SetUp() override {
        typed_keys.clear();
        install_keyboard_hooks(typed_keypressed, typed_readkey);
        num_joysticks = 0;
        // Zero means the pad has only just been heard, so a test that wants pad input at once must
        // raise this itself.
        joystick.sinceLastInput = 0;
    }
    void TearDown() override {
        // The hooks read typed_keys; they are taken out so that later tests in the same program do
        // not read keys through them.
        install_keyboard_hooks(nullptr, nullptr);
        num_joysticks = 0;
        joy[0] = JOYSTICK_INFO{};
    }
};

struct KeysCase {
    const char* what;
    std::vector<int> typed; // scan codes in the keyboard buffer
    bool pad;
    PadState state;
    float since; // joystick seconds since its last input
    std::vector<int> expected;
};

// Every queued keyboard press is passed on, but the pad adds at most one code per call, chosen in
// the order up, button 0, last button. On a one-button pad, button 0 is also the last button, and
// this order makes it confirm rather than go back. At 0.2 s since the last input the pad is still
// held back while KEY_RIGHT from the keyboard gets through.
TEST_F(LoopKeys, KeyboardFirstThenOneGatedJoystickCode) {
    const KeysCase cases[] = {
        {"nothing pressed", {}, false, {}, 1, {}},
        {"keyboard presses in order",
         {KEY_DOWN, KEY_DOWN, KEY_ENTER},
         false,
         {},
         1,
         {KEY_DOWN, KEY_DOWN, KEY_ENTER}},
        {"stick up", {}, true, {-127, 2, {-1, -1}}, 1, {KEY_UP}},
        {"stick down", {}, true, {127, 2, {-1, -1}}, 1, {KEY_DOWN}},
        {"button 0", {}, true, {0, 2, {0, -1}}, 1, {KEY_ENTER}},
        {"last button", {}, true, {0, 2, {1, -1}}, 1, {KEY_ESC}},
        {"Escape twice: keyboard and last button",
         {KEY_ESC},
         true,
         {0, 2, {1, -1}},
         1,
         {KEY_ESC, KEY_ESC}},
        {"up wins over both buttons", {}, true, {-127, 2, {0, 1}}, 1, {KEY_UP}},
        {"button 0 wins over the last button",
         {KEY_LEFT},
         true,
         {0, 2, {0, 1}},
         1,
         {KEY_LEFT, KEY_ENTER}},
        {"a one-button pad confirms", {}, true, {0, 1, {0, -1}}, 1, {KEY_ENTER}},
        {"the gate holds the joystick back",
         {KEY_RIGHT},
         true,
         {-127, 2, {0, 1}},
         0.2f,
         {KEY_RIGHT}},
    };
    for (const KeysCase& c : cases) {
        typed_keys.assign(c.typed.begin(), c.typed.end());
        if (c.pad)
            set_pad(c.state);
        else
            num_joysticks = 0;
        joystick.sinceLastInput = c.since;
        std::vector<int> keylist;
        loop_collect_keys(keylist);
        EXPECT_EQ(keylist, c.expected) << c.what;
    }
}

// The stick is held up throughout at 0.1 s a frame. After three frames the gate stands at about
// 0.3, short of a third of a second; the fourth brings 0.4 and KEY_UP arrives. The test never sets
// the gate back itself, so the steps 4, 8, 12 also show that loop_collect_keys restarts it on each
// pad code.
TEST_F(LoopKeys, HeldStickRepeatsEveryThirdOfASecondInWholeFrames) {
    set_pad(PadState{-127, 2, {-1, -1}});
    joystick.sinceLastInput = 0;
    std::vector<int> frames_with_up;
    for (int frame = 1; frame <= 12; frame++) {
        joystick.sinceLastInput += 0.1f; // as the loop does with each frame's dt
        std::vector<int> keylist;
        loop_collect_keys(keylist);
        if (!keylist.empty()) {
            EXPECT_EQ(keylist, std::vector<int>{KEY_UP}) << frame;
            frames_with_up.push_back(frame);
        }
    }
    EXPECT_EQ(frames_with_up, (std::vector<int>{4, 8, 12}));
}

// The player's bindings decide what keys and buttons the screens see.
TEST_F(LoopKeys, BoundKeysAndButtonsArriveAsTheirActions) {
    // The bindings are global, so the whole Settings value is copied here and put back at the end;
    // otherwise later tests would run with J and Q bound.
    const Settings saved = settings;
    settings.bindings.keys[BIND_CONFIRM] = KEY_J;
    settings.bindings.keys[BIND_BACK] = KEY_Q;
    settings.bindings.buttons[BIND_PAD_JUMP] = 2;
    settings.bindings.buttons[BIND_PAD_BACK] = 0;
    struct Case {
        const char* what;
        std::vector<int> typed;
        int held; // pad button held, -1 none
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"J confirms, Enter no longer", {KEY_ENTER, KEY_J}, -1, {KEY_ENTER}},
        {"Q goes back, Escape no longer", {KEY_ESC, KEY_Q, KEY_UP}, -1, {KEY_ESC, KEY_UP}},
        {"the jump button confirms", {}, 2, {KEY_ENTER}},
        {"the first button goes back", {}, 0, {KEY_ESC}},
        {"a button bound to nothing", {}, 1, {}},
    };
    for (const Case& c : cases) {
        typed_keys.assign(c.typed.begin(), c.typed.end());
        PadState pad;
        // Four buttons, so that index 2, bound to jump here, exists on the pad and is not the last
        // one.
        pad.buttons = 4;
        pad.held[0] = c.held;
        set_pad(pad);
        // Well past the repeat time, so an empty result can only come from the bindings and not
        // from the gate.
        joystick.sinceLastInput = 1;
        std::vector<int> keylist;
        loop_collect_keys(keylist);
        EXPECT_EQ(keylist, c.expected) << c.what;
    }
    settings = saved;
}

// 0.5 s is long enough for a pad code, yet with no pad the call must neither add one nor restart
// the gate.
TEST_F(LoopKeys, WithoutJoystickTheGateOnlyGrows) {
    joystick.sinceLastInput = 0.5f;
    std::vector<int> keylist;
    loop_collect_keys(keylist);
    EXPECT_TRUE(keylist.empty());
    EXPECT_FLOAT_EQ(joystick.sinceLastInput, 0.5f);
}

// Screens that record what the loop did with them.
struct Probe : GameScreen {
    // Shared by all probes of one run, so that the order between screens shows, not just each
    // screen's own calls.
    std::vector<const char*>* journal;
    const char* name;
    bool change = false;
    std::vector<int> seen;
    Probe(std::vector<const char*>* j, const char* n) : journal(j), name(n) {}
    bool Update(float) override {
        journal->push_back(name);
        // Copies the list, because keys points at one owned by the caller; a null pointer is
        // recorded as an empty list.
        seen = keys ? *keys : std::vector<int>{};
        if (change)
            screen_switch(this);
        return change;
    }
    void Draw(BITMAP*) override { journal->push_back("draw"); }
};

struct RunCase {
    const char* what;
    bool change[3];
    std::vector<const char*> journal;
    bool ended_early;
};

TEST(LoopComponents, AScreenChangeEndsTheFrame) {
    const RunCase cases[] = {
        {"all run and draw in order",
         {false, false, false},
         {"a", "draw", "b", "draw", "c", "draw"},
         false},
        {"the first changes: nothing drawn, nothing else run", {true, false, false}, {"a"}, true},
        {"the second changes: the first was drawn", {false, true, false}, {"a", "draw", "b"}, true},
    };
    for (const RunCase& c : cases) {
        std::vector<const char*> journal;
        Probe a(&journal, "a"), b(&journal, "b"), cc(&journal, "c");
        a.change = c.change[0];
        b.change = c.change[1];
        cc.change = c.change[2];
        activeScreens = {&a, &b, &cc};
        // Holds one key, so a screen that was handed no list would differ from it in the check of
        // seen below.
        std::vector<int> keylist{KEY_ESC};
        EXPECT_EQ(loop_run_components(keylist, 0.01f) == FrameRun::replaced, c.ended_early)
            << c.what;
        // Must stop the test on a mismatch, since the loop below indexes both journals by the same
        // i.
        ASSERT_EQ(journal.size(), c.journal.size()) << c.what;
        for (size_t i = 0; i < journal.size(); i++)
            EXPECT_STREQ(journal[i], c.journal[i]) << c.what << " step " << i;
        EXPECT_EQ(a.seen, keylist) << c.what;
    }
    // The probes were locals of the loop body and are gone by now, so their pointers must not stay
    // in the global list.
    activeScreens.clear();
}

// A screen that names its picture.
struct Still : GameScreen {
    std::string picture = "title";
    int draws = 0;
    bool Update(float) override { return false; }
    void Draw(BITMAP*) override { draws++; }
    bool PictureKey(std::string& key) const override {
        key = picture;
        return true;
    }
};

// A frame is left undrawn only where it would show what is on screen already.
TEST(LoopComponents, APictureOnScreenIsNotDrawnAgain) {
    struct Step {
        const char* what;
        std::vector<int> keys;
        const char* picture;
        const char* overlay;
        float dt;
        FrameRun expected;
    };
    // The steps build on each other and cannot be reordered: each is judged against the picture,
    // overlay and time on screen left by those before it. The 1.0 s step changes nothing visible
    // but takes the picture past a second, so it is drawn, and the step after it is kept because
    // the count has started afresh.
    const Step steps[] = {
        {"the first frame", {}, "title", "fps: 60", 0.016f, FrameRun::drawn},
        {"the same picture", {}, "title", "fps: 60", 0.016f, FrameRun::kept},
        {"and again", {}, "title", "fps: 60", 0.016f, FrameRun::kept},
        {"a key pressed", {KEY_DOWN}, "title", "fps: 60", 0.016f, FrameRun::drawn},
        {"after it, unchanged", {}, "title", "fps: 60", 0.016f, FrameRun::kept},
        {"another picture", {}, "marker moved", "fps: 60", 0.016f, FrameRun::drawn},
        {"another frame rate shown", {}, "marker moved", "fps: 59", 0.016f, FrameRun::drawn},
        {"unchanged", {}, "marker moved", "fps: 59", 0.016f, FrameRun::kept},
        {"a second on screen: drawn again all the same",
         {},
         "marker moved",
         "fps: 59",
         1.0f,
         FrameRun::drawn},
        {"then kept again", {}, "marker moved", "fps: 59", 0.016f, FrameRun::kept},
    };
    Still still;
    activeScreens = {&still};
    int draws = 0;
    for (const Step& s : steps) {
        still.picture = s.picture;
        std::vector<int> keylist = s.keys;
        EXPECT_EQ(int(loop_run_components(keylist, s.dt, s.overlay)), int(s.expected)) << s.what;
        // Counts the draws expected so far, ending at 5 over the ten steps, so a kept frame that
        // still called Draw would be caught.
        draws += s.expected == FrameRun::drawn;
        EXPECT_EQ(still.draws, draws) << s.what;
    }

    // Beside another screen the picture is not the one screen's own: every frame is drawn.
    std::vector<const char*> journal;
    Probe other(&journal, "other");
    activeScreens = {&still, &other};
    // Two rounds are needed: the first might be drawn just because the screens changed, while the
    // second repeats the same frame and must still be drawn.
    for (int i = 0; i < 2; i++) {
        std::vector<int> keylist;
        EXPECT_EQ(int(loop_run_components(keylist, 0.016f, "fps: 59")), int(FrameRun::drawn));
    }
    activeScreens.clear();
}

TEST(LoopComponents, KeysContainFindsCodes) {
    const std::vector<int> keylist{KEY_DOWN, KEY_ESC};
    EXPECT_TRUE(screen_keys_contain(&keylist, KEY_ESC));
    EXPECT_FALSE(screen_keys_contain(&keylist, KEY_ENTER));
    // A null list counts as holding no keys.
    EXPECT_FALSE(screen_keys_contain(nullptr, KEY_ESC));
}

} // namespace

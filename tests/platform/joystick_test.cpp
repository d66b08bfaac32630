/*
 * Tests Joystick without a device by writing Allegro's global joystick state by hand and then
 * asking the class its questions. A Pad describes the hardware, set_pad copies it into
 * num_joysticks and joy[0], and a fresh Joystick reads it from there. Where timing matters,
 * sinceLastInput is set directly, so no test has to wait. The last test puts a counting fake
 * behind joystick_reinstall. These globals outlive a test, so the fixture's TearDown puts them
 * back.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <vector>

#include "platform/Joystick.h"

namespace {

// One stick as Linux's driver leaves it after poll_joystick: pos = value * 127 / 32767, the
// digital flags d1 and d2 set beyond |value| > 8192. With `flagless` the flags stay clear, as
// from a driver that sets none.
struct Stick {
    int axes = 2;
    int x = 0, y = 0; // the driver's raw values, -32767..32767
    int flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    bool flagless = false;
};

struct Pad {
    // A plain Pad has one centred stick with two axes, whereas Pad{{}} replaces this default with
    // an empty list and so describes a pad with no stick at all.
    std::vector<Stick> sticks{Stick{}};
    int buttons = 2;
    int pressed = -1; // button held, or -1
    int joysticks = 1;
};

void set_axis(JOYSTICK_AXIS_INFO& a, int value, bool flagless) {
    // The division truncates towards zero, so raw 8192 and 8193 both give pos 31. Only d2 tells
    // them apart, and the two cases at the edge of the dead zone rest on that.
    a.pos = value * 127 / 32767;
    a.d1 = !flagless && value < -8192;
    a.d2 = !flagless && value > 8192;
}

void set_pad(const Pad& p) {
    num_joysticks = p.joysticks;
    JOYSTICK_INFO& j = joy[0];
    // Clearing the whole entry first keeps a button or stick of the previous case from staying
    // set.
    j = JOYSTICK_INFO{};
    j.num_sticks = int(p.sticks.size());
    for (size_t s = 0; s < p.sticks.size(); s++) {
        const Stick& in = p.sticks[s];
        JOYSTICK_STICK_INFO& out = j.stick[s];
        out.flags = in.flags;
        out.num_axis = in.axes;
        // Both axes are filled even if in.axes is 0 or 1. A case can thus push an axis that
        // num_axis does not count and expect the query to ignore it.
        set_axis(out.axis[0], in.x, in.flagless);
        set_axis(out.axis[1], in.y, in.flagless);
    }
    j.num_buttons = p.buttons;
    // Only the pressed button is used as an index, so it must lie within the button table. The
    // count above may go past the table, as one bound-button case needs.
    if (p.pressed >= 0)
        j.button[p.pressed].b = 1;
}

Pad stick_at(int x, int y) {
    Pad p;
    p.sticks[0].x = x;
    p.sticks[0].y = y;
    return p;
}

Pad buttons(int count, int pressed) {
    Pad p;
    p.buttons = count;
    p.pressed = pressed;
    return p;
}

constexpr int FULL = 32767, REST = -32767; // an analogue trigger rests at its negative end

// An xpad: left stick, then left trigger with the right stick's x, the right stick's y with
// the right trigger, then the direction pad (axes 6 and 7).
Pad xpad(int padX, int padY, int leftX = 0) {
    Pad p;
    // Stick 1 has its x at REST, which reads as hard left, and stick 2 has its y at REST, which
    // reads as hard up. The two cases with triggers at rest expect neither to count as steering.
    p.sticks = {Stick{2, leftX, 0}, Stick{2, REST, 0}, Stick{2, 0, REST}, Stick{2, padX, padY}};
    p.buttons = 11;
    return p;
}

Pad without_flags(int pos) {
    Pad p;
    p.sticks[0].flagless = true;
    // One step of pos is about 258 raw units, so 200 more, away from zero, stays within the step
    // and makes up for truncation. For -32: -8256 - 200 = -8456, which set_axis turns back into
    // -32; -8256 alone would give -31.
    p.sticks[0].x = pos * 32767 / 127 + (pos < 0 ? -1 : 1) * 200; // lands on pos
    return p;
}

Pad with_flags(Pad p, int flags) {
    for (Stick& s : p.sticks)
        s.flags = flags;
    return p;
}

using Query = bool (Joystick::*)(bool);

// One question to a pad and its expected answer. The test asks it both gated and ungated and
// expects the same answer, since enough time has passed for the gate.
struct QueryCase {
    const char* what;
    Query query;
    Pad pad;
    bool active;
    bool restedFirst = true; // the pad was seen at rest (all centred) before
};

const QueryCase query_cases[] = {
    {"drift of 1% to the left does nothing", &Joystick::Left, stick_at(-328, 0), false},
    {"drift of 1% to the right does nothing", &Joystick::Right, stick_at(328, 0), false},
    {"drift up does nothing", &Joystick::Up, stick_at(0, -2000), false},
    {"right at the edge of the dead zone", &Joystick::Right, stick_at(8192, 0), false},
    {"right just beyond the dead zone", &Joystick::Right, stick_at(8193, 0), true},
    {"left, stick pushed left", &Joystick::Left, stick_at(-FULL, 0), true},
    {"left, stick pushed right", &Joystick::Left, stick_at(FULL, 0), false},
    {"left, stick centred", &Joystick::Left, stick_at(0, 0), false},
    {"up, stick pushed up", &Joystick::Up, stick_at(0, -20000), true},
    {"up, stick pushed down", &Joystick::Up, stick_at(0, 20000), false},
    {"down, stick pushed down", &Joystick::Down, stick_at(0, FULL), true},
    {"down, stick pushed up", &Joystick::Down, stick_at(0, -FULL), false},
    {"no flags: a quarter of the range moves", &Joystick::Left, without_flags(-32), true},
    {"no flags: less than a quarter does nothing", &Joystick::Left, without_flags(-31), false},
    {"up needs a second axis", &Joystick::Up, Pad{{Stick{1, 0, -FULL}}}, false},
    {"one axis still steers", &Joystick::Left, Pad{{Stick{1, -FULL, 0}}}, true},
    {"left needs an axis", &Joystick::Left, Pad{{Stick{0, -FULL, 0}}}, false},
    {"left needs a stick", &Joystick::Left, Pad{{}}, false},
    {"nothing without a joystick", &Joystick::Right, Pad{{Stick{2, FULL, 0}}, 2, 0, 0}, false},
    {"a throttle before the stick is not the stick", &Joystick::Left,
     Pad{{Stick{1, -FULL, 0}, Stick{2, 0, 0}}}, false},
    {"the first stick with two axes steers", &Joystick::Left,
     Pad{{Stick{1, 0, 0}, Stick{2, -FULL, 0}}}, true},
    {"direction pad left", &Joystick::Left, xpad(-FULL, 0), true},
    {"direction pad right", &Joystick::Right, xpad(FULL, 0), true},
    {"direction pad up", &Joystick::Up, xpad(0, -FULL), true},
    {"direction pad down", &Joystick::Down, xpad(0, FULL), true},
    {"left stick of a pad", &Joystick::Left, xpad(0, 0, -FULL), true},
    {"triggers at rest steer nothing", &Joystick::Left, xpad(0, 0), false},
    {"triggers at rest move no menu", &Joystick::Up, xpad(0, 0), false},
    {"a further stick never seen at rest is no direction pad", &Joystick::Left, xpad(-FULL, 0),
     false, false},
    {"the stick the driver marks digital is the direction pad", &Joystick::Up,
     Pad{{Stick{2, 0, 0}, Stick{2, 0, -FULL, JOYFLAG_DIGITAL}, Stick{2, 0, 0}}}, true},
    {"sticks marked both digital and analogue: the last is the direction pad", &Joystick::Down,
     with_flags(xpad(0, FULL), JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED), true},
    {"button 0 held", &Joystick::FirstButton, buttons(2, 0), true},
    {"button 0 with another button held", &Joystick::FirstButton, buttons(2, 1), false},
    {"button 0 on a pad without buttons", &Joystick::FirstButton, buttons(0, 0), false},
    {"last button held", &Joystick::LastButton, buttons(2, 1), true},
    {"last button of a six-button pad", &Joystick::LastButton, buttons(6, 5), true},
    {"last button, only button 0 held", &Joystick::LastButton, buttons(2, 0), false},
    {"one-button pad: button 0 is the last", &Joystick::LastButton, buttons(1, 0), true},
};

// The pad with every stick at rest, as it is seen before the player pushes anything.
Pad resting(Pad p) {
    // p is a copy, so the case keeps its pushed sticks. The number of sticks, their axes and their
    // flags stay, so the pad is still the same kind of device.
    for (Stick& s : p.sticks)
        s.x = s.y = 0;
    p.pressed = -1;
    return p;
}

class JoystickTest : public testing::Test {
  protected:
    void TearDown() override {
        // No sticks, no buttons, nothing pressed and num_joysticks 0.
        set_pad(Pad{{}, 0, -1, 0});
        joystick_reinstall = joystick_install_driver;
    }
};

TEST_F(JoystickTest, QueriesReadTheStickThePadAndTheButtons) {
    for (const QueryCase& c : query_cases) {
        SCOPED_TRACE(c.what);
        for (bool gated : {false, true}) {
            // A new object for each run, because the case that was never seen at rest must not
            // profit from what an earlier run saw.
            Joystick j;
            if (c.restedFirst) {
                set_pad(resting(c.pad));
                // The answer is of no interest here. The call lets j see the sticks centred before
                // set_pad moves them.
                j.Left(false);
            }
            set_pad(c.pad);
            // This comes after the call at rest and lies well above the gate's 0.333 s. Being
            // other than 0, it also shows whether the query reset it.
            j.sinceLastInput = 1.0f;
            EXPECT_EQ((j.*c.query)(gated), c.active) << (gated ? "gated" : "ungated");
            // Only a reported input resets the shared time.
            EXPECT_EQ(j.sinceLastInput, c.active ? 0.0f : 1.0f);
        }
    }
}

// The buttons the player binds, by number or as the pad's last.
TEST_F(JoystickTest, ABoundButtonIsReadWhateverItsNumber) {
    // The descriptions count buttons from 1 and the button field from 0, so "button 3" is 2.
    // JOY_LAST_BUTTON follows the pad's count: with four buttons it reads index 3. With
    // MAX_JOYSTICK_BUTTONS + 1 buttons the last index would be one past the table, and the answer
    // must be false.
    struct {
        const char* what;
        int count, pressed, button;
        bool active;
    } cases[] = {
        {"button 3 of four", 4, 2, 2, true},
        {"button 3 of four, button 2 held", 4, 1, 2, false},
        {"button 6 on a four-button pad", 4, 3, 5, false},
        {"the last of four", 4, 3, JOY_LAST_BUTTON, true},
        {"the last of none", 0, 0, JOY_LAST_BUTTON, false},
        {"the last button beyond Allegro's table", MAX_JOYSTICK_BUTTONS + 1, 0, JOY_LAST_BUTTON,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_pad(buttons(c.count, c.pressed));
        Joystick j;
        j.sinceLastInput = 1.0f;
        EXPECT_EQ(j.Button(c.button, true), c.active);
    }
}

struct GateCase {
    float since;
    bool gated;
    bool reported;
    float since_after;
};

TEST_F(JoystickTest, GateAnswersAtMostOnceInAThirdOfASecond) {
    const GateCase cases[] = {
        {0.0f, true, false, 0.0f}, {0.332f, true, false, 0.332f}, {0.333f, true, true, 0.0f},
        {5.0f, true, true, 0.0f},  {0.0f, false, true, 0.0f},     {0.1f, false, true, 0.0f},
    };
    set_pad(buttons(2, 0));
    for (const GateCase& c : cases) {
        Joystick j;
        j.sinceLastInput = c.since;
        // This must leave the time alone, since FirstButton is asked next with the same value. A
        // reset here would make the gated case at 0.333 fail.
        EXPECT_EQ(j.readkey_check(), c.since >= 0.333f) << c.since;
        // An ungated query ignores the time but still resets it: 0.1 becomes 0 in the last case.
        EXPECT_EQ(j.FirstButton(c.gated), c.reported) << c.since << " gated " << c.gated;
        EXPECT_FLOAT_EQ(j.sinceLastInput, c.since_after) << c.since;
    }
}

TEST_F(JoystickTest, OneGateIsSharedByAllQueries) {
    // Left, up and button 0 are all held at once, so the refusals below can only come from the
    // gate.
    Pad p = stick_at(-FULL, -FULL);
    p.pressed = 0;
    set_pad(p);
    Joystick j;
    j.sinceLastInput = 1.0f;
    EXPECT_TRUE(j.Left(false)); // steering the pig...
    EXPECT_FALSE(j.Up(true));   // ...holds back the menu codes
    EXPECT_FALSE(j.FirstButton(true));
    EXPECT_FALSE(j.readkey_check());
}

// A stand-in for the driver: counts installs and finds a joystick from the given one on.
int installs = 0, found_from = 1 << 30;
int fake_install() {
    installs++;
    // With found_from 3, installs 1 and 2 leave num_joysticks at 0 and the third sets it to 1. The
    // default of 1 << 30 is never reached.
    num_joysticks = installs >= found_from ? 1 : 0;
    return num_joysticks;
}

TEST_F(JoystickTest, WithoutAJoystickAtStartTheDriverLooksAgainEveryFewSeconds) {
    struct Case {
        const char* what;
        int foundFrom;         // the install that finds a joystick (1: present at start)
        // In the second case the times add up to 2.9, 2.95 and 3.05, so the third frame looks. The
        // count then starts again, and 2.95 is not enough for another look.
        std::vector<float> dt; // frame times after start-up
        std::vector<bool> looked;
        int installsAfter;
        bool searchingAfter;
    } cases[] = {
        {"present at start: never looks again", 1, {5, 5}, {false, false}, 1, false},
        {"absent: looks once the period has passed",
         1 << 30,
         {2.9f, 0.05f, 0.1f, 2.95f},
         {false, false, true, false},
         2,
         true},
        {"absent: goes on looking", 1 << 30, {3, 3, 3}, {true, true, true}, 4, true},
        {"plugged in later: found, then no more looks",
         3,
         {3, 3, 3, 3},
         {true, true, false, false},
         3,
         false},
    };
    joystick_reinstall = fake_install;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installs = 0;
        // Both globals must be set before Install, whose own look counts as install 1. That is why
        // installsAfter is 2 after a single look by Search.
        found_from = c.foundFrom;
        Joystick j;
        j.Install();
        // Capturing starts after Install, so only what Search prints is examined. The message is
        // expected just where a later look finds the joystick.
        testing::internal::CaptureStdout();
        for (size_t f = 0; f < c.dt.size(); f++)
            EXPECT_EQ(j.Search(c.dt[f]), c.looked[f]) << "frame " << f;
        // This also ends the capture. The loop above uses EXPECT, which does not leave the test
        // early, so this line is always reached after a failed frame.
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(installs, c.installsAfter);
        EXPECT_EQ(j.searching, c.searchingAfter);
        EXPECT_EQ(out.find("Joystick found") != std::string::npos,
                  c.foundFrom > 1 && !c.searchingAfter);
    }
}

} // namespace

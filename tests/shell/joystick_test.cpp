/*
 * Fills Allegro's global joystick state by hand and checks what Joystick reports from it, so no
 * device is needed. The tests write a pad with set_pad, give a new Joystick a chosen
 * sinceLastInput, then look at its answers and at the time left afterwards. A gated query answers
 * only once 0.333 s have passed since the last reported input, while an ungated one answers at any
 * time; both set the time to zero when they report.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include "shell/Joystick.h"

namespace {

// A pad as Allegro describes it after poll_joystick.
struct Pad {
    int joysticks = 1;
    int sticks = 1;
    int axes = 2;
    int x = 0, y = 0;
    int buttons = 2;
    int pressed = -1; // button held, or -1
};

// The whole of joy[0] is cleared first so nothing stays from the case before. Positions and the
// held button are written even where the counts say they do not exist, which lets a case prove
// that the query looks at the counts.
void set_pad(const Pad& p) {
    num_joysticks = p.joysticks;
    JOYSTICK_INFO& j = joy[0];
    j = JOYSTICK_INFO{};
    j.num_sticks = p.sticks;
    j.stick[0].num_axis = p.axes;
    j.stick[0].axis[0].pos = p.x;
    j.stick[0].axis[1].pos = p.y;
    j.num_buttons = p.buttons;
    if (p.pressed >= 0)
        j.button[p.pressed].b = 1;
}

using Query = bool (Joystick::*)(bool);

struct QueryCase {
    const char* what;
    Query query;
    Pad pad;
    bool active;
};

Pad pad_with(int x, int y, int pressed = -1, int buttons = 2, int axes = 2, int sticks = 1,
             int joysticks = 1) {
    return Pad{joysticks, sticks, axes, x, y, buttons, pressed};
}

const QueryCase query_cases[] = {
    {"left, stick pushed left", &Joystick::Left, pad_with(-1, 0), true},
    {"left, stick pushed right", &Joystick::Left, pad_with(80, 0), false},
    {"left, stick centred", &Joystick::Left, pad_with(0, 0), false},
    {"right, stick pushed right", &Joystick::Right, pad_with(1, 0), true},
    {"right, stick pushed left", &Joystick::Right, pad_with(-128, 0), false},
    {"up, stick pushed up", &Joystick::Up, pad_with(0, -5), true},
    {"up, stick pushed down", &Joystick::Up, pad_with(0, 5), false},
    {"down, stick pushed down", &Joystick::Down, pad_with(0, 127), true},
    {"down, stick pushed up", &Joystick::Down, pad_with(0, -127), false},
    {"up needs a second axis", &Joystick::Up, pad_with(0, -5, -1, 2, 1), false},
    {"left needs an axis", &Joystick::Left, pad_with(-5, 0, -1, 2, 0), false},
    {"left needs a stick", &Joystick::Left, pad_with(-5, 0, -1, 2, 2, 0), false},
    {"nothing without a joystick", &Joystick::Right, pad_with(5, 0, 0, 2, 2, 1, 0), false},
    {"button 0 held", &Joystick::B0, pad_with(0, 0, 0), true},
    {"button 0 with another button held", &Joystick::B0, pad_with(0, 0, 1), false},
    {"button 0 on a pad without buttons", &Joystick::B0, pad_with(0, 0, 0, 0), false},
    {"last button held", &Joystick::LastButton, pad_with(0, 0, 1), true},
    {"last button of a six-button pad", &Joystick::LastButton, pad_with(0, 0, 5, 6), true},
    {"last button, only button 0 held", &Joystick::LastButton, pad_with(0, 0, 0), false},
    {"one-button pad: button 0 is the last", &Joystick::LastButton, pad_with(0, 0, 0, 1), true},
};

class JoystickTest : public testing::Test {
  protected:
    // The joystick state is global and would otherwise carry over into the next test.
    void TearDown() override { set_pad(Pad{0, 0, 0, 0, 0, 0, -1}); }
};

TEST_F(JoystickTest, QueriesReadStickZeroAndTheButtons) {
    for (const QueryCase& c : query_cases) {
        set_pad(c.pad);
        for (bool gated : {false, true}) {
            Joystick j;
            // One second is past the 0.333 s gate, so gated and ungated calls must agree.
            j.sinceLastInput = 1.0f;
            EXPECT_EQ((j.*c.query)(gated), c.active) << c.what << (gated ? ", gated" : "");
            // Only a reported input resets the shared time.
            EXPECT_EQ(j.sinceLastInput, c.active ? 0.0f : 1.0f) << c.what;
        }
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
    set_pad(pad_with(0, 0, 0));
    for (const GateCase& c : cases) {
        Joystick j;
        j.sinceLastInput = c.since;
        // Asked before B0, which may reset the time. The check itself must leave the time alone:
        // at 0.333 a reset here would make the gated B0 answer false.
        EXPECT_EQ(j.readkey_check(), c.since >= 0.333f) << c.since;
        EXPECT_EQ(j.B0(c.gated), c.reported) << c.since << " gated " << c.gated;
        EXPECT_FLOAT_EQ(j.sinceLastInput, c.since_after) << c.since;
    }
}

// Left, Up and B0 are all active on this pad, so the false answers come from the gate alone: the
// ungated Left sets the time to zero and nothing advances it before the next calls.
TEST_F(JoystickTest, OneGateIsSharedByAllQueries) {
    set_pad(pad_with(-10, -10, 0));
    Joystick j;
    j.sinceLastInput = 1.0f;
    EXPECT_TRUE(j.Left(false)); // steering the pig...
    EXPECT_FALSE(j.Up(true));   // ...holds back the menu codes
    EXPECT_FALSE(j.B0(true));
    EXPECT_FALSE(j.readkey_check());
}

} // namespace

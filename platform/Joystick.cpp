#include "platform/Joystick.h"

#include <allegro.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr float JOY_REPEAT = 0.333f; // s between two gated answers
// Of Allegro's -128..127: a quarter of the range, where Linux's driver sets its digital flags.
constexpr int DEAD_ZONE = 32;

enum class JoyInput { Left, Right, Up, Down, Button };

int stick_count(const JOYSTICK_INFO& j) {
    return std::clamp(j.num_sticks, 0, MAX_JOYSTICK_STICKS);
}

// The stick that steers: the first one with two axes. A pad without one steers with its
// first stick's single axis, left and right only.
int main_stick(const JOYSTICK_INFO& j) {
    for (int s = 0; s < stick_count(j); s++)
        if (j.stick[s].num_axis >= 2)
            return s;
    return stick_count(j) > 0 && j.stick[0].num_axis > 0 ? 0 : -1;
}

// The direction pad, where the pad reports it as a further two-axis stick: the one the driver
// marks digital only, else the last (a game pad's axes run left stick, triggers and right
// stick, then the direction pad). -1 when there is none.
int pad_stick(const JOYSTICK_INFO& j, int main) {
    int last = -1;
    for (int s = main + 1; s < stick_count(j); s++) {
        if (j.stick[s].num_axis < 2)
            continue;
        if ((j.stick[s].flags & (JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE)) == JOYFLAG_DIGITAL)
            return s;
        last = s;
    }
    return last;
}

// An axis pushed towards its negative (d1) or positive (d2) end: the driver's digital flag,
// or the same quarter of the range from the position where a driver sets no flags.
bool pushed(const JOYSTICK_AXIS_INFO& a, bool positive) {
    return positive ? (a.d2 || a.pos >= DEAD_ZONE) : (a.d1 || a.pos <= -DEAD_ZONE);
}

bool at_rest(const JOYSTICK_STICK_INFO& st) {
    return !pushed(st.axis[0], false) && !pushed(st.axis[0], true) && !pushed(st.axis[1], false) &&
           !pushed(st.axis[1], true);
}

bool stick_pushed(const JOYSTICK_INFO& j, int s, int axis, bool positive) {
    return s >= 0 && j.stick[s].num_axis > axis && pushed(j.stick[s].axis[axis], positive);
}

// A button the pad has, held down; JOY_LAST_BUTTON is the pad's last, whatever it has.
bool button_down(const JOYSTICK_INFO& j, int index) {
    const int buttons = std::min(j.num_buttons, MAX_JOYSTICK_BUTTONS);
    if (index == JOY_LAST_BUTTON)
        index = j.num_buttons <= MAX_JOYSTICK_BUTTONS ? buttons - 1 : -1;
    return index >= 0 && index < buttons && j.button[index].b;
}

// Reads joystick 0 as the last poll_joystick left it.
bool joy_active(Joystick& js, JoyInput input, int button = 0) {
    if (num_joysticks <= 0)
        return false;
    const JOYSTICK_INFO& j = joy[0];
    if (input == JoyInput::Button)
        return button_down(j, button);

    const int main = main_stick(j);
    int pad = pad_stick(j, main);
    // A further stick that rests off centre (an analogue trigger) is not a direction pad:
    // it counts only once it has been seen at rest.
    if (pad >= 0 && !js.padCentred) {
        js.padCentred = at_rest(j.stick[pad]);
        pad = -1;
    }
    const int axis = input == JoyInput::Left || input == JoyInput::Right ? 0 : 1;
    const bool positive = input == JoyInput::Right || input == JoyInput::Down;
    return stick_pushed(j, main, axis, positive) || stick_pushed(j, pad, axis, positive);
}

bool joy_query(Joystick& js, bool gated, JoyInput input, int button = 0) {
    if (gated && js.sinceLastInput < JOY_REPEAT)
        return false;
    if (!joy_active(js, input, button))
        return false;
    js.sinceLastInput = 0;
    return true;
}

} // namespace

bool Joystick::Left(bool gated) {
    return joy_query(*this, gated, JoyInput::Left);
}
bool Joystick::Right(bool gated) {
    return joy_query(*this, gated, JoyInput::Right);
}
bool Joystick::Up(bool gated) {
    return joy_query(*this, gated, JoyInput::Up);
}
bool Joystick::Down(bool gated) {
    return joy_query(*this, gated, JoyInput::Down);
}
bool Joystick::FirstButton(bool gated) {
    return joy_query(*this, gated, JoyInput::Button, 0);
}
bool Joystick::LastButton(bool gated) {
    return joy_query(*this, gated, JoyInput::Button, JOY_LAST_BUTTON);
}
bool Joystick::Button(int index, bool gated) {
    return joy_query(*this, gated, JoyInput::Button, index);
}
bool Joystick::readkey_check() const {
    return sinceLastInput >= JOY_REPEAT;
}

int joystick_install_driver() {
    // Linux's driver opens the device files only when installed, so a new pad needs a new one.
    remove_joystick();
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0)
        return 0;
    return num_joysticks;
}

void Joystick::Install() {
    searching = joystick_reinstall() <= 0;
    sinceSearch = 0;
    padCentred = false;
}

bool Joystick::Search(float dt) {
    if (!searching)
        return false;
    sinceSearch += dt;
    if (sinceSearch < JOY_SEARCH)
        return false;
    sinceSearch = 0;
    if (joystick_reinstall() > 0) {
        searching = false;
        padCentred = false;
        printf("Joystick found: %d sticks, %d buttons.\n", joy[0].num_sticks, joy[0].num_buttons);
    }
    return true;
}

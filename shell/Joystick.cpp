/*
 * Turns the state of joystick 0 into yes/no answers about directions and buttons. The public
 * queries hand their input and the shared sinceLastInput to joy_query, which applies the repeat
 * gate first and then reads the stick or button through joy_active. As one clock serves all the
 * inputs, a positive answer for Left also holds back a gated Right.
 */
#include "shell/Joystick.h"

#include <allegro.h>

namespace {

constexpr float JOY_REPEAT = 0.333f; // s between two gated answers

enum class JoyInput { Left, Right, Up, Down, Button0, LastButton };

// Reads joystick 0 as the last poll_joystick left it.
bool joy_active(JoyInput input) {
    if (num_joysticks <= 0)
        return false;
    const JOYSTICK_INFO& j = joy[0];
    switch (input) {
    case JoyInput::Left:
        return j.num_sticks > 0 && j.stick[0].num_axis > 0 && j.stick[0].axis[0].pos < 0;
    case JoyInput::Right:
        return j.num_sticks > 0 && j.stick[0].num_axis > 0 && j.stick[0].axis[0].pos > 0;
    case JoyInput::Up:
        return j.num_sticks > 0 && j.stick[0].num_axis > 1 && j.stick[0].axis[1].pos < 0;
    case JoyInput::Down:
        return j.num_sticks > 0 && j.stick[0].num_axis > 1 && j.stick[0].axis[1].pos > 0;
    case JoyInput::Button0:
        return j.num_buttons > 0 && j.button[0].b;
    case JoyInput::LastButton:
        // The count less one is the index, so it must lie between 1 and the array's size; with 10
        // buttons this reads button[9].
        return j.num_buttons > 0 && j.num_buttons <= MAX_JOYSTICK_BUTTONS &&
               j.button[j.num_buttons - 1].b;
    }
    return false;
}

bool joy_query(float& sinceLastInput, bool gated, JoyInput input) {
    if (gated && sinceLastInput < JOY_REPEAT)
        return false;
    if (!joy_active(input))
        return false;
    // Restarted on success alone, so idle polling never delays the next press. An ungated success
    // restarts the wait for gated queries too.
    sinceLastInput = 0;
    return true;
}

} // namespace

bool Joystick::Left(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::Left);
}
bool Joystick::Right(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::Right);
}
bool Joystick::Up(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::Up);
}
bool Joystick::Down(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::Down);
}
bool Joystick::B0(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::Button0);
}
bool Joystick::LastButton(bool gated) {
    return joy_query(sinceLastInput, gated, JoyInput::LastButton);
}
bool Joystick::readkey_check() const {
    return sinceLastInput >= JOY_REPEAT;
}

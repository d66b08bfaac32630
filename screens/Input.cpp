/*
 * Joins keyboard and stick with OR, so either is enough and letting go of one does not cancel the
 * other.
 */
#include "screens/Input.h"

#include <allegro.h>

#include "platform/Joystick.h"
#include "platform/Settings.h"

PigInput input_read_pig() {
    const Bindings& b = settings.bindings;
    PigInput in;
    in.left = key[b.keys[BIND_LEFT]] || joystick.Left(false);
    in.right = key[b.keys[BIND_RIGHT]] || joystick.Right(false);
    in.jump = key[b.keys[BIND_JUMP]] || joystick.Button(b.buttons[BIND_PAD_JUMP], false);
    return in;
}

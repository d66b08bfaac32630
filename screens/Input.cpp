#include "screens/Input.h"

#include <allegro.h>

#include "platform/Joystick.h"

PigInput input_read_pig() {
    PigInput in;
    in.left = key[KEY_LEFT] || joystick.Left(false);
    in.right = key[KEY_RIGHT] || joystick.Right(false);
    in.jump = key[KEY_SPACE] || joystick.FirstButton(false);
    return in;
}

// SKELETON
#include "shell/Joystick.h"
bool Joystick::Left(bool) { return false; }
bool Joystick::Right(bool) { return false; }
bool Joystick::Up(bool) { return false; }
bool Joystick::Down(bool) { return false; }
bool Joystick::B0(bool) { return false; }
bool Joystick::LastButton(bool) { return false; }
bool Joystick::readkey_check() const { return false; }

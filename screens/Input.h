// The player's controls for the pig, read from the held keys and the joystick.
#pragma once

#include "characters/Pig.h"

// Left, right and jump as held now: the arrow keys and Space, or the stick and the first button.
PigInput input_read_pig();

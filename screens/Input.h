// The player's controls for the pig, read from the held keys and the joystick.
#pragma once

#include "characters/Pig.h"

// Left, right and jump as held now: the keys the player's bindings name (by default the arrow
// keys and Space), or the stick and the jump button (by default the first).
PigInput input_read_pig();

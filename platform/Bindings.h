// The player's keys and pad buttons: their names in the settings file, their defaults (the keys
// the game has always had) and the checks that keep each one usable.
#pragma once

#include <string>
#include <vector>

#include "platform/Joystick.h"

// Keyboard actions: left and right and jump are held in play, confirm and back are pressed in
// the menus. Up and Down (the menus), F12 (screenshots) are fixed and cannot be bound.
enum BindKey { BIND_LEFT, BIND_RIGHT, BIND_JUMP, BIND_CONFIRM, BIND_BACK, BIND_KEY_COUNT };
// Pad buttons: jump (which also confirms in the menus, as the first button always has) and back.
enum BindPad { BIND_PAD_JUMP, BIND_PAD_BACK, BIND_PAD_COUNT };

constexpr int PAD_LAST_BUTTON = JOY_LAST_BUTTON;

struct Bindings {
    int keys[BIND_KEY_COUNT];    // Allegro scan codes
    int buttons[BIND_PAD_COUNT]; // button index from 0, or PAD_LAST_BUTTON (Joystick::Button)
    Bindings();                  // the defaults
};

// The names used in the settings file ("left", "jump", ...), in enum order.
extern const char* const bind_key_names[BIND_KEY_COUNT];
extern const char* const bind_pad_names[BIND_PAD_COUNT];

// A key's name as the settings file and the manual write it ("LEFT", "SPACE", "A", "F1"), or
// empty for a key that cannot be bound; and the scan code of a name (any case), 0 for none.
std::string bindings_key_name(int scancode);
int bindings_key_code(const std::string& name);
// What a fixed key does ("moves through the menus" for UP and DOWN, "takes screenshots" for F12),
// null for any other name.
const char* bindings_fixed_use(const std::string& name);
// Every key that can be bound, in the manual's order.
std::vector<int> bindings_bindable_keys();
// A button's name ("1" for the first, "LAST"); and the button of a name, false for none.
std::string bindings_button_name(int button);
bool bindings_button_code(const std::string& name, int& button);

// Where keys are bound twice, the bindings named in chosen (by the settings
// file) go back to their defaults, until every action has a key of its own; each change is
// described in one line added to problems ("[keys] right = A: A is already left").
void bindings_resolve(Bindings& b, const bool chosenKey[BIND_KEY_COUNT],
                      const bool chosenButton[BIND_PAD_COUNT], std::vector<std::string>& problems);

// The code a pressed key puts into the frame's key list, whose readers know the default keys:
// a bound key gives its action's default (the confirm key KEY_ENTER, back KEY_ESC, jump
// KEY_SPACE, left and right KEY_LEFT and KEY_RIGHT). A default key that no action has any more
// gives 0 (nothing: Enter does not confirm once confirm is on another key); others are themselves.
int bindings_list_code(const Bindings& b, int scancode);

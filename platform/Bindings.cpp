/*
 * Holds which key or pad button each action uses, translates their names to codes and back, and
 * settles clashes between them. One table, key_names, serves both directions and also decides
 * which keys can be bound. A Bindings starts from the defaults; once chosen values are put in,
 * bindings_resolve sets clashing ones back and reports each. bindings_list_code then turns a
 * pressed key into the default key of its action, so the screens can go on testing for fixed keys.
 */
#include "platform/Bindings.h"

#include <allegro.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// One row makes a key bindable. Searches stop at the first match, so codes and names must both be
// unique, and names must be in capitals because they are compared with text passed through upper.
struct KeyName {
    int code;
    const char* name;
};

// Allegro's own names for its keys, without the KEY_ prefix. Up, Down and F12 are left out:
// they are the menus' and the screenshot's.
const KeyName key_names[] = {
    {KEY_LEFT, "LEFT"},
    {KEY_RIGHT, "RIGHT"},
    {KEY_SPACE, "SPACE"},
    {KEY_ENTER, "ENTER"},
    {KEY_ESC, "ESC"},
    {KEY_A, "A"},
    {KEY_B, "B"},
    {KEY_C, "C"},
    {KEY_D, "D"},
    {KEY_E, "E"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_H, "H"},
    {KEY_I, "I"},
    {KEY_J, "J"},
    {KEY_K, "K"},
    {KEY_L, "L"},
    {KEY_M, "M"},
    {KEY_N, "N"},
    {KEY_O, "O"},
    {KEY_P, "P"},
    {KEY_Q, "Q"},
    {KEY_R, "R"},
    {KEY_S, "S"},
    {KEY_T, "T"},
    {KEY_U, "U"},
    {KEY_V, "V"},
    {KEY_W, "W"},
    {KEY_X, "X"},
    {KEY_Y, "Y"},
    {KEY_Z, "Z"},
    {KEY_0, "0"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_F1, "F1"},
    {KEY_F2, "F2"},
    {KEY_F3, "F3"},
    {KEY_F4, "F4"},
    {KEY_F5, "F5"},
    {KEY_F6, "F6"},
    {KEY_F7, "F7"},
    {KEY_F8, "F8"},
    {KEY_F9, "F9"},
    {KEY_F10, "F10"},
    {KEY_F11, "F11"},
    {KEY_TAB, "TAB"},
    {KEY_BACKSPACE, "BACKSPACE"},
    {KEY_INSERT, "INSERT"},
    {KEY_DEL, "DEL"},
    {KEY_HOME, "HOME"},
    {KEY_END, "END"},
    {KEY_PGUP, "PGUP"},
    {KEY_PGDN, "PGDN"},
    {KEY_TILDE, "TILDE"},
    {KEY_MINUS, "MINUS"},
    {KEY_EQUALS, "EQUALS"},
    {KEY_OPENBRACE, "OPENBRACE"},
    {KEY_CLOSEBRACE, "CLOSEBRACE"},
    {KEY_COLON, "COLON"},
    {KEY_QUOTE, "QUOTE"},
    {KEY_BACKSLASH, "BACKSLASH"},
    {KEY_COMMA, "COMMA"},
    {KEY_STOP, "STOP"},
    {KEY_SLASH, "SLASH"},
    {KEY_0_PAD, "0_PAD"},
    {KEY_1_PAD, "1_PAD"},
    {KEY_2_PAD, "2_PAD"},
    {KEY_3_PAD, "3_PAD"},
    {KEY_4_PAD, "4_PAD"},
    {KEY_5_PAD, "5_PAD"},
    {KEY_6_PAD, "6_PAD"},
    {KEY_7_PAD, "7_PAD"},
    {KEY_8_PAD, "8_PAD"},
    {KEY_9_PAD, "9_PAD"},
    {KEY_SLASH_PAD, "SLASH_PAD"},
    {KEY_ASTERISK, "ASTERISK"},
    {KEY_MINUS_PAD, "MINUS_PAD"},
    {KEY_PLUS_PAD, "PLUS_PAD"},
    {KEY_DEL_PAD, "DEL_PAD"},
    {KEY_ENTER_PAD, "ENTER_PAD"},
    {KEY_LSHIFT, "LSHIFT"},
    {KEY_RSHIFT, "RSHIFT"},
    {KEY_LCONTROL, "LCONTROL"},
    {KEY_RCONTROL, "RCONTROL"},
    {KEY_ALT, "ALT"},
    {KEY_ALTGR, "ALTGR"},
    {KEY_LWIN, "LWIN"},
    {KEY_RWIN, "RWIN"},
    {KEY_MENU, "MENU"},
};

// In the order of bind_key_names, as is list_codes. The defaults must differ from each other, or
// resolve could not end without a clash.
constexpr int default_keys[BIND_KEY_COUNT] = {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ENTER, KEY_ESC};
constexpr int default_buttons[BIND_PAD_COUNT] = {0, PAD_LAST_BUTTON};
// What the key list carries for each action: the default keys, which the screens read.
constexpr int list_codes[BIND_KEY_COUNT] = {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ENTER, KEY_ESC};

// The cast matters: toupper is undefined for the negative values a plain char can hold.
std::string upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = char(toupper(static_cast<unsigned char>(c)));
    return out;
}

// Sets back to its default every chosen binding that shares a value with another, one at a
// time: a chosen one beside a default gives way first; of two chosen ones, the later.
template <typename Name>
void resolve(int* values, const int* defaults, const bool* chosen, int count, const char* section,
             const char* const* names, Name name_of, std::vector<std::string>& problems) {
    // Sized for the keys but used for the pad too, so count must not exceed BIND_KEY_COUNT. A
    // reverted binding is not touched again, which is what ends the loop.
    bool reverted[BIND_KEY_COUNT] = {};
    for (bool changed = true; changed;) {
        changed = false;
        // Stops after one change and starts over, since the default put back may be taken. With
        // left = X, right = X and jump = RIGHT all chosen, right returns to RIGHT first; the next
        // pass finds jump on the same key and returns it to SPACE.
        for (int i = count - 1; i >= 0 && !changed; i--) {
            if (!chosen[i] || reverted[i])
                continue;
            for (int j = 0; j < count; j++) {
                if (j == i || values[j] != values[i])
                    continue;
                // A default, a binding already set back or an earlier action holds its value, and
                // i gives way to it.
                const bool jKept = !chosen[j] || reverted[j] || j < i;
                if (!jKept)
                    continue;
                // Built before the value is overwritten, because the message names the key or
                // button that was refused.
                problems.push_back(std::string("[") + section + "] " + names[i] + " = " +
                                   name_of(values[i]) + ": " + name_of(values[i]) + " is already " +
                                   names[j] + "; " + names[i] + " stays " + name_of(defaults[i]));
                values[i] = defaults[i];
                reverted[i] = true;
                changed = true;
                break;
            }
        }
    }
}

} // namespace

const char* const bind_key_names[BIND_KEY_COUNT] = {"left", "right", "jump", "confirm", "back"};
const char* const bind_pad_names[BIND_PAD_COUNT] = {"jump", "back"};

Bindings::Bindings() {
    std::copy(default_keys, default_keys + BIND_KEY_COUNT, keys);
    std::copy(default_buttons, default_buttons + BIND_PAD_COUNT, buttons);
}

std::string bindings_key_name(int scancode) {
    for (const KeyName& k : key_names)
        if (k.code == scancode)
            return k.name;
    return "";
}

// Explains names that bindings_key_code does not find because their keys have a fixed job. nullptr
// says only that the name is not one of these, not that it is a key.
const char* bindings_fixed_use(const std::string& name) {
    const std::string key = upper(name);
    if (key == "UP" || key == "DOWN")
        return "moves through the menus";
    if (key == "F12")
        return "takes screenshots";
    return nullptr;
}

// Ignores case; 0 stands for a name that is not in the table.
int bindings_key_code(const std::string& name) {
    const std::string wanted = upper(name);
    for (const KeyName& k : key_names)
        if (wanted == k.name)
            return k.code;
    return 0;
}

std::vector<int> bindings_bindable_keys() {
    std::vector<int> codes;
    for (const KeyName& k : key_names)
        codes.push_back(k.code);
    return codes;
}

// Buttons count from 0 inside and from 1 in names: button 0 is "1". bindings_button_code undoes
// this.
std::string bindings_button_name(int button) {
    return button == PAD_LAST_BUTTON ? "LAST" : std::to_string(button + 1);
}

bool bindings_button_code(const std::string& name, int& button) {
    if (upper(name) == "LAST") {
        button = PAD_LAST_BUTTON;
        return true;
    }
    // At most two characters, digits only, so atoi meets no sign, blank or overflow. "08" passes
    // and gives button 7; "0" fails the range test below. button is left unchanged on failure.
    if (name.empty() || name.size() > 2 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int number = atoi(name.c_str());
    if (number < 1 || number > MAX_JOYSTICK_BUTTONS)
        return false;
    button = number - 1;
    return true;
}

// Keys and buttons are settled apart, since their numbers may coincide without a clash. A value
// not flagged as chosen is taken for a default and is never set back.
void bindings_resolve(Bindings& b, const bool chosenKey[BIND_KEY_COUNT],
                      const bool chosenButton[BIND_PAD_COUNT], std::vector<std::string>& problems) {
    resolve(b.keys, default_keys, chosenKey, BIND_KEY_COUNT, "keys", bind_key_names,
            bindings_key_name, problems);
    resolve(b.buttons, default_buttons, chosenButton, BIND_PAD_COUNT, "pad", bind_pad_names,
            bindings_button_name, problems);
}

int bindings_list_code(const Bindings& b, int scancode) {
    // Bound keys must be looked up first. With jump on LEFT and left on A, LEFT has to give
    // KEY_SPACE; the second loop alone would silence it.
    for (int action = 0; action < BIND_KEY_COUNT; action++)
        if (b.keys[action] == scancode)
            return list_codes[action];
    // A default key that no action uses any more gives 0: with jump moved to X, SPACE does nothing
    // in the screens. Other keys pass through unchanged.
    for (int action = 0; action < BIND_KEY_COUNT; action++)
        if (list_codes[action] == scancode)
            return 0;
    return scancode;
}

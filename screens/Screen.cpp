/*
 * Looks up keys in a frame's list and swaps the active screens, with or without entering the new
 * one.
 */
#include "screens/Screen.h"

#include <algorithm>

bool screen_keys_contain(const std::vector<int>* keys, int code) {
    return keys && std::find(keys->begin(), keys->end(), code) != keys->end();
}

void screen_switch(GameScreen* next) {
    screen_resume(next);
    next->Enter();
}

void screen_resume(GameScreen* next) {
    activeScreens.clear();
    activeScreens.push_back(next);
}

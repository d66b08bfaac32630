// The first joystick as yes/no queries. A gated query answers at most once every 0.333 s.
// Directions come from the first stick with two axes (a pad's left stick) and from the pad's
// direction pad where the driver reports it as another stick; a stick counts only beyond a
// quarter of its range, so a drifting stick does nothing.
#pragma once

constexpr int JOY_LAST_BUTTON = -1; // the pad's last button, however many it has

class Joystick {
  public:
    float sinceLastInput = 0; // seconds since a query last reported input; the loop adds dt
    float sinceSearch = 0;    // seconds since the last look for a joystick
    bool searching = false;   // none at start-up: look again every few seconds
    bool padCentred = false;  // the direction pad's stick has been seen at rest

    bool Left(bool gated);
    bool Right(bool gated);
    bool Up(bool gated);
    bool Down(bool gated);
    bool FirstButton(bool gated);
    bool LastButton(bool gated);
    // Button index (from 0) held, or the last one for JOY_LAST_BUTTON; false for a button the
    // pad does not have. What the player's bindings ask (platform/Bindings.h).
    bool Button(int index, bool gated);
    bool readkey_check() const;

    // Installs the driver at start-up; with no joystick found, Search looks again.
    void Install();
    // Called once a frame by the frame loop: while searching, re-installs the driver every
    // JOY_SEARCH seconds, so a pad plugged in after start-up works. True when it looked.
    bool Search(float dt);
};

constexpr float JOY_SEARCH = 3.0f; // s between two looks for a joystick plugged in late

// Installs the joystick driver afresh and returns num_joysticks. Search calls it through
// joystick_reinstall, which tests replace.
int joystick_install_driver();
extern int (*joystick_reinstall)();

extern Joystick joystick;

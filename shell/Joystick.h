// The first joystick as yes/no queries. A gated query answers at most once every 0.333 s.
#pragma once

class Joystick {
  public:
    float sinceLastInput = 0; // seconds since a query last reported input; the loop adds dt

    bool Left(bool gated);
    bool Right(bool gated);
    bool Up(bool gated);
    bool Down(bool gated);
    bool B0(bool gated);
    bool LastButton(bool gated);
    bool readkey_check() const;
};

extern Joystick joystick;

// The screen interface, the list of active screens and the screen switch.
#pragma once

#include <allegro.h>
#include <list>
#include <string>
#include <vector>

// A screen run by the frame loop. Update returns true exactly when it has replaced the contents
// of activeScreens; the loop then drops the rest of the frame. Draw never changes activeScreens.
class GameScreen {
  public:
    // The current frame's key list; set by the loop right before Update, read only inside it.
    std::vector<int>* keys = nullptr;

    virtual ~GameScreen() {}
    // Called by screen_switch when the screen is entered afresh (not when the menu resumes it):
    // each screen sets up its own state here, so the caller only switches.
    virtual void Enter() {}
    virtual void Draw(BITMAP* bmp) = 0;
    virtual bool Update(float dt) = 0;
    // A screen whose picture, for a display, follows from what it can name writes that into
    // key and returns true; the frame loop then leaves a frame whose key is the one on screen
    // undrawn, as it would draw the very same pixels. The default: a new picture every frame.
    virtual bool PictureKey(std::string& key) const {
        (void)key;
        return false;
    }
};

extern std::list<GameScreen*> activeScreens; // non-owning, in run order
extern bool done;                            // set by the menu's "Exit" and the close button

// True when the frame's key list holds the scan code.
bool screen_keys_contain(const std::vector<int>* keys, int code);

// Makes next the only active screen and enters it.
void screen_switch(GameScreen* next);
// Makes next the only active screen as it was left: "Resume Game".
void screen_resume(GameScreen* next);

// The spine of the game: the screen interface, the list of active screens and the frame loop.
#pragma once

#include <allegro.h>
#include <list>
#include <vector>

class Timer;

// A screen run by the frame loop. Update returns true exactly when it has replaced the contents
// of toProcess; the loop then drops the rest of the frame. Draw never changes toProcess.
class GameComponent {
  public:
    // The current frame's key list; set by the loop right before Update, read only inside it.
    std::vector<int>* keys = nullptr;

    virtual ~GameComponent() {}
    virtual void Draw(BITMAP* bmp) = 0;
    virtual bool Update(float dt) = 0;
};

// True when the frame's key list holds the scan code.
bool keys_contain(const std::vector<int>* keys, int code);

// Empties toProcess and makes the given screen the only active one.
void switch_to(GameComponent* next);

constexpr int SONG_COUNT = 7;

extern std::list<GameComponent*> toProcess; // non-owning, in run order
extern bool done;                           // set by the menu's "Exit" and the close button
extern MIDI* midi[SONG_COUNT];
extern const char* songfile[SONG_COUNT];
extern int currentSong;

// Whole program: start-up (the display opened first in full screen when want_fullscreen), frame
// loop until done, shutdown. Returns the exit status.
int grubbo_main(int want_fullscreen = 0);

// Frame-loop steps, separated so tests can drive frames with components of their own.
void loop_music_step();                            // starts the next song when none plays
void loop_collect_keys(std::vector<int>& keylist); // keyboard buffer, then one gated joystick code
// Runs every component of toProcess; returns true when one of them changed the screens
// (the rest of the frame is then skipped).
bool loop_run_components(std::vector<int>& keylist, float dt);
// One whole frame: GL errors, joystick, music, keys, components, fps text, flip, F12, and the
// wait until the next frame is due (Pacing.h).
// Returns false when the frame was abandoned early (a screen change, or the window closed).
bool loop_frame(Timer& timer, std::vector<int>& keylist);
// Allegro's close-button callback (any thread): the next frame sets done, as "Exit" does.
void loop_close_button();

// The top of the game: the frame loop that runs the active screens, the songs, start-up and
// shutdown.
#pragma once

#include <allegro.h>
#include <vector>

#include "GameContent.h" // the songs (SONG_COUNT, SONG_NAMES), made from cmake/GrubboContent.cmake
#include "platform/Paths.h"
#include "screens/Screen.h"

class Timer;

extern MIDI* midi[SONG_COUNT]; // loaded from media/SONG_NAMES[i].mid
extern int currentSong;

// Whole program: start-up (the settings file read, the display opened in full screen or a window
// as the command line or else the settings say), frame loop until done, shutdown. Returns the
// exit status.
// With a replay, the game plays it instead of showing the title, and ends after it.
struct Replay;
int grubbo_main(const GameOptions& options, const Replay* replay = nullptr);

// Frame-loop steps, separated so tests can drive frames with components of their own.
void loop_music_step();                            // starts the next song when none plays
void loop_collect_keys(std::vector<int>& keylist); // keyboard buffer, then one gated joystick code
// What came of a frame's screens.
enum class FrameRun {
    replaced, // one of them changed the screens: the rest of the frame is skipped
    drawn,    // each drew after its update, on a cleared frame
    kept,     // the one screen's picture is on screen already (Screen.h, PictureKey): not drawn
    region    // only the overlay's text changed: the frame was drawn with only its pixels made
              // (the scissor test left on for the overlay, which the loop draws next)
};
// Updates every component of activeScreens and draws each after its update; overlay is the text
// the loop draws over them afterwards (the frame rate), which a kept picture must show too.
FrameRun loop_run_components(std::vector<int>& keylist, float dt, const char* overlay = "");
// The rest of a frame that was not replaced: the overlay's text over the screens, then the frame
// (or the region alone) shown; for a kept picture, nothing.
void loop_show(FrameRun run, const char* overlay);
// One whole frame: GL errors, joystick, music, keys, components, fps text, flip, F12, and the
// wait until the next frame is due (Pacing.h). A frame whose picture is on screen already draws
// and flips nothing.
// Returns false when the frame was abandoned early (a screen change, or the window closed).
bool loop_frame(Timer& timer, std::vector<int>& keylist);
// The frames loop_frame has drawn and flipped so far; those that kept the picture on screen are
// not among them, nor those that drew the frame rate's text alone (loop_regions_drawn).
long loop_frames_drawn();
long loop_regions_drawn();
// Allegro's close-button callback (any thread): the next frame sets done, as "Exit" does.
void loop_close_button();
// Allegro's display-switch callbacks (its window thread): the window lost or got back the focus.
void loop_focus_out();
void loop_focus_in();
// The start of a frame: when the window has lost the focus since the last frame and not got it
// back, play, a cutscene or the level-complete screen waits in the menu as after Escape (the
// menu, a replay and a title demo carry on). True when it did; the frame then ends.
bool loop_focus_step();

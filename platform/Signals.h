// Signals and the standard descriptors: Ctrl+C, kill and logging out end the game as its close
// button does; the other signals do what the system means them to.
#pragma once

// First thing in main, before anything opens a file or a display. Descriptors 0 to 2 that the
// launcher left closed are opened on /dev/null: otherwise the X connection or a file takes one
// of them, and the game's lines go into it. SIGPIPE is ignored, so a reader of standard output
// that goes away (grubbo | head) only makes those writes fail (they are dropped). And the
// actions of QUIT and the crash signals are noted for signals_install.
void signals_start();
// The action a child process should start with for the signals the game ignores; called in
// the child between fork and exec (an ignored signal stays ignored across exec).
void signals_child_defaults();

// After allegro_init, which installs handlers of its own that shut Allegro down inside the
// handler (and so can freeze or abort the game): TERM, INT and HUP then only call end_request
// (the frame loop's close button, which must be safe in a signal handler), so the frame
// finishes and shutdown (the high score included) runs as for "Exit". A second signal before
// the process has ended kills it at once. QUIT and the crash signals (SEGV, BUS, FPE, ILL, ABRT)
// get back the actions signals_start noted (the system's default, or a sanitizer's): Allegro's
// handlers for them shut Allegro down inside the handler, which crashes or hangs there.
void signals_install(void (*end_request)());

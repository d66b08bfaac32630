// Termination signals: Ctrl+C, kill and logging out end the game as its close button does.
#pragma once

// After allegro_init, which installs handlers of its own that shut Allegro down inside the
// handler (and so can freeze or abort the game): TERM, INT and HUP then only call end_request
// (the frame loop's close button, which must be safe in a signal handler), so the frame
// finishes and shutdown (the high score included) runs as for "Exit". A second signal before
// the process has ended kills it at once.
void signals_install(void (*end_request)());

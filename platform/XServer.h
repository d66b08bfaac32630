// What the X server can do to a running game besides sending it events: go away (the session
// ended, the server crashed or was killed), or see the game's window destroyed by someone else.
#pragma once

// Before allegro_init. A broken connection to the X server ends the game there and then: one
// line on standard output and exit status 1. Xlib's own handler calls exit(), whose Allegro
// exit handler waits for ever on Allegro's X thread. Nothing is written on the way out, so
// the score saved last stays on disk as it was. window_gone (called on any thread, must be
// safe there) is told when the game's window is destroyed from outside.
void xserver_watch(void (*window_gone)());
// Around opening a display: before it, errors about the old window no longer count; after it,
// the X errors that say the new window is gone call window_gone, and every other X error goes
// to the handler that was there before (AllegroGL's).
void xserver_forget_window();
void xserver_watch_window();

#include "platform/XServer.h"

#include <allegro.h>
#include <xalleg.h>
#include <atomic>
#include <cstring>
#include <unistd.h>

namespace {

// Read by the handlers on whatever thread Xlib reports on, written on the game's thread.
std::atomic<unsigned long> watched[3] = {};
void (*tell_window_gone)() = nullptr;
XErrorHandler before = nullptr;

void say(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

[[noreturn]] int on_connection_lost(Display*) {
    say("The connection to the X display was lost: the game ends here (the high score saved "
        "last is kept).\n");
    _exit(1);
}

bool is_watched(XID id) {
    for (const auto& window : watched)
        if (id != 0 && window.load() == id)
            return true;
    return false;
}

int on_error(Display* display, XErrorEvent* error) {
    // BadWindow and BadDrawable name a window that no longer exists; the other errors are
    // about the request, not the window.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        is_watched(error->resourceid)) {
        if (tell_window_gone)
            tell_window_gone();
        return 0;
    }
    return before ? before(display, error) : 0;
}

} // namespace

void xserver_watch(void (*window_gone)()) {
    tell_window_gone = window_gone;
    XSetIOErrorHandler(on_connection_lost);
    // In first, so that AllegroGL, which puts back the handler it found when it closes a
    // display, puts back this one: shutting down after the window was destroyed meets errors
    // about it too, and Xlib's own handler would end the game there.
    before = XSetErrorHandler(on_error);
}

void xserver_forget_window() {
    for (auto& window : watched)
        window = 0;
}

void xserver_watch_window() {
    // AllegroGL puts in a handler of its own with each display it opens.
    const XErrorHandler current = XSetErrorHandler(on_error);
    if (current != on_error)
        before = current;
    watched[0] = _xwin.window;
    watched[1] = _xwin.wm_window;
    watched[2] = _xwin.fs_window;
}

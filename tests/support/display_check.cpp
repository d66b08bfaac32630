/*
 * Decides whether display tests can run by opening a connection to the X server and closing it at
 * once; an empty DISPLAY counts as unset.
 */
#include "display_check.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

bool test_display_available() {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) {
        fprintf(stderr, "no X display (DISPLAY is not set): skipped; ./test starts one\n");
        return false;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "cannot open the X display %s: skipped; ./test starts one\n", name);
        return false;
    }
    XCloseDisplay(d);
    return true;
}

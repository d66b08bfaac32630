#include "platform/Window.h"

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>
#include <unistd.h>
#include <algorithm>
#include <climits>

#include "platform/WindowIcon.h"

// Allegro's X11 code makes each window's icon from this XPM when it is set; its headers do not
// declare it.
extern "C" void* allegro_icon;

namespace {

// The window Allegro's graphics driver draws in; 0 when none is open.
Window game_window() {
    return _xwin.display ? _xwin.window : 0;
}

// A property of 32-bit items (X hands them over as longs) of the root window, or empty.
bool root_cardinals(Display* d, const char* name, long max_items, unsigned long*& items,
                    unsigned long& count) {
    Atom type = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None ||
        XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, max_items, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success)
        return false;
    if (type != XA_CARDINAL || format != 32 || !data || count == 0) {
        if (data)
            XFree(data);
        return false;
    }
    items = reinterpret_cast<unsigned long*>(data);
    return true;
}

// The second connection window_exposed listens on, and the window it listens to.
Display* watch = nullptr;
Window watched = 0;

void watch_exposures(Display* allegro, Window w) {
    if (!watch)
        watch = XOpenDisplay(DisplayString(allegro));
    if (!watch)
        return;
    XSelectInput(watch, w, ExposureMask | StructureNotifyMask | VisibilityChangeMask);
    XFlush(watch);
    watched = w;
}

} // namespace

void window_name_before_open() {
    xwin_set_window_name("grubbo", "Grubbo");
    allegro_icon = const_cast<char**>(window_icon_xpm);
}

void window_mark_opened() {
    const Window w = game_window();
    if (!w)
        return;
    XLOCK();
    Display* d = _xwin.display;
    // A process id means something only beside the machine it runs on.
    char host[HOST_NAME_MAX + 1] = "";
    if (gethostname(host, sizeof host) == 0) {
        host[sizeof host - 1] = '\0';
        char* list[] = {host};
        XTextProperty text;
        if (XStringListToTextProperty(list, 1, &text)) {
            XSetWMClientMachine(d, w, &text);
            XFree(text.value);
        }
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(window_icon_argb),
                    int(window_icon_argb_words));
    XFlush(d);
    watch_exposures(d, w);
    XUNLOCK();
}

bool window_exposed() {
    if (!watch)
        return false;
    bool lost = false;
    while (XPending(watch)) {
        XEvent e;
        XNextEvent(watch, &e);
        // Only the window shown now counts: events of the one before a display change are late.
        if (e.xany.window != watched)
            continue;
        lost = lost || e.type == Expose || e.type == MapNotify || e.type == ConfigureNotify ||
               (e.type == VisibilityNotify && e.xvisibility.state != VisibilityFullyObscured);
    }
    return lost;
}

bool window_work_area(WorkArea& area) {
    if (!_xwin.display)
        return false;
    XLOCK();
    Display* d = _xwin.display;
    unsigned long desktop = 0;
    unsigned long* items = nullptr;
    unsigned long count = 0;
    if (root_cardinals(d, "_NET_CURRENT_DESKTOP", 1, items, count)) {
        desktop = items[0];
        XFree(items);
    }
    bool found = false;
    // Four numbers (x, y, width, height) for each desktop.
    if (root_cardinals(d, "_NET_WORKAREA", 4 * 64, items, count)) {
        if (desktop >= count / 4)
            desktop = 0;
        const unsigned long* a = items + 4 * desktop;
        if (count >= 4 && a[2] > 0 && a[3] > 0 && a[2] <= INT_MAX && a[3] <= INT_MAX) {
            area = {int(long(a[0])), int(long(a[1])), int(a[2]), int(a[3])};
            found = true;
        }
        XFree(items);
    }
    XUNLOCK();
    return found;
}

void window_resize(int w, int h, const WorkArea& area) {
    const Window win = game_window();
    if (!win || w <= 0 || h <= 0)
        return;
    XLOCK();
    Display* d = _xwin.display;
    // The window keeps a size of its own, as the game draws at one size: a window manager
    // must not offer to stretch it.
    if (XSizeHints* hints = XAllocSizeHints()) {
        hints->flags = PMinSize | PMaxSize | PBaseSize;
        hints->min_width = hints->max_width = hints->base_width = w;
        hints->min_height = hints->max_height = hints->base_height = h;
        XSetWMNormalHints(d, win, hints);
        XFree(hints);
    }
    // Grown where it stands, the window could reach past the edge of the work area: then it
    // moves back inside.
    int x = area.x, y = area.y;
    Window child;
    XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const int inside_x = w <= area.w ? std::clamp(x, area.x, area.x + area.w - w) : area.x;
    const int inside_y = h <= area.h ? std::clamp(y, area.y, area.y + area.h - h) : area.y;
    if (inside_x == x && inside_y == y)
        XResizeWindow(d, win, unsigned(w), unsigned(h));
    else
        XMoveResizeWindow(d, win, inside_x, inside_y, unsigned(w), unsigned(h));
    XSync(d, False);
    XUNLOCK();
}

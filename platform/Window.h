// The game's own window on the X desktop: its class and icon, which the window manager and the
// docks read, the desktop's work area, and the window's size on screen.
//
// Allegro and AllegroGL own the X connection and its lock; everything here takes that lock, and
// does nothing when no X window is open (logic tests, a system without X).
#pragma once

// Before the first display opens: the class "grubbo", "Grubbo" (the launcher's StartupWMClass)
// and the icon Allegro gives every window it makes.
void window_name_before_open();
// After each window or full screen opens: the process id (_NET_WM_PID, beside the host name it
// belongs to) and the icon in the sizes docks read (_NET_WM_ICON); and from then on, news of
// the window's contents lost (window_exposed).
void window_mark_opened();
// True when the window's picture may have been lost since the last call (a part of it was
// uncovered, it was mapped again, resized or shown again): a frame left undrawn because it
// looked the same must then be drawn. Heard on a connection of the game's own, as Allegro's
// thread takes the window's events on its connection and passes none of these on.
bool window_exposed();

struct WorkArea {
    int x, y, w, h; // px on the root window
};
// The part of the desktop that windows may use (_NET_WORKAREA of the current desktop, without
// the panels); false when the window manager publishes none or no X display is open.
bool window_work_area(WorkArea& area);
// Gives the open window a fixed size of w x h on screen, kept inside area when it fits there.
// The OpenGL drawing surface follows the window.
void window_resize(int w, int h, const WorkArea& area);

#include "platform/Display.h"

#include <alleggl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <xalleg.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/Glx.h"
#include "platform/Window.h"
#include "platform/XServer.h"

namespace {

// OpenGL 4.5's names, which AllegroGL's headers predate.
constexpr GLenum ORIGIN_LOWER_LEFT = 0x8CA1;      // GL_LOWER_LEFT
constexpr GLenum ORIGIN_UPPER_LEFT = 0x8CA2;      // GL_UPPER_LEFT
constexpr GLenum DEPTH_MINUS_ONE_TO_ONE = 0x935E; // GL_NEGATIVE_ONE_TO_ONE

constexpr float UNKNOWN_RATIO = 4.0f / 3.0f; // stored as 1.3333334

// A window shown at another scale than 1: the game draws into a frame buffer of the logical
// size (the read and draw target of every frame), which display_present copies to the window.
// At scale 1 there is none, and the game draws straight into the window as always.
// The frames are drawn there with the origin at the top left (clip control), as the driver draws
// into a window: only so does it make the very pixels a window of the screen's size shows (the
// edges of text differ otherwise). Its rows are then kept top-down, and the copy and the
// screenshot take them so. Set up for the frames only: what reads window coordinates while the
// display is made (the fonts learn their glyphs in feedback mode) gets them the usual way up.
struct Shown {
    float scale = 1;
    int w = 0, h = 0;       // the window on screen, px
    GLuint framebuffer = 0; // 0 at scale 1
    GLuint colour = 0;      // its colour buffer
    bool topDown = false;   // drawn with the origin at the top left
};
Shown shown;
unsigned opened = 0; // displays opened

// The window coordinates' origin for drawing (OpenGL 4.5's glClipControl); false when the driver
// offers no such choice.
bool set_origin(GLenum origin) {
    using ClipControl = void (*)(GLenum, GLenum);
    static ClipControl clip_control = nullptr;
    if (!clip_control)
        clip_control = reinterpret_cast<ClipControl>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glClipControl")));
    if (!clip_control || (allegro_gl_opengl_version() < 4.5f &&
                          !allegro_gl_is_extension_supported("GL_ARB_clip_control")))
        return false;
    clip_control(origin, DEPTH_MINUS_ONE_TO_ONE);
    return true;
}

// Called with the old context still current, before a new display replaces it.
void release_scaling() {
    if (shown.topDown)
        set_origin(ORIGIN_LOWER_LEFT);
    if (shown.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &shown.framebuffer);
        glDeleteRenderbuffers(1, &shown.colour);
    }
    shown = Shown();
}

// The logical screen's own frame buffer, bound for drawing and reading; false when the driver
// has none to offer.
bool make_framebuffer(int w, int h) {
    if (!allegro_gl_extensions_GL.ARB_framebuffer_object || !glGenFramebuffers ||
        !glBlitFramebuffer)
        return false;
    glGenRenderbuffers(1, &shown.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, shown.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &shown.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shown.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shown.colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    release_scaling();
    return false;
}

WorkArea desktop_area() {
    WorkArea area{0, 0, desktop_w, desktop_h};
    if (!window_work_area(area) && desktop_res_status != 0)
        area = {0, 0, 0, 0};
    return area;
}

// The window just opened at win_w x win_h grows (or shrinks) to its scale.
void scale_window() {
    const WorkArea area = desktop_area();
    const float scale = display_window_scale(win_w, win_h, area.w, area.h, display_scale_choice);
    const int w = display_scaled_size(win_w, scale);
    const int h = display_scaled_size(win_h, scale);
    if (w == win_w && h == win_h)
        return;
    if (!make_framebuffer(win_w, win_h)) {
        printf("The window stays at %d x %d: the OpenGL driver cannot draw it at scale %g.\n",
               win_w, win_h, double(scale));
        return;
    }
    window_resize(w, h, area);
    // The driver learns the window's new size at a flip; until then a frame would fill only the
    // old size's corner of it. The window has shown nothing yet: a black frame first.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    allegro_gl_flip();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown.framebuffer);
    shown.scale = scale;
    shown.w = w;
    shown.h = h;
    printf("Window of %d x %d px: the %d x %d screen at scale %g.\n", w, h, win_w, win_h,
           double(scale));
}

} // namespace

ScreenShape screen_shape(int mode, int desktop_w, int desktop_h, float desktop_ratio) {
    ScreenShape s{800, 600, desktop_w, desktop_h};
    switch (mode) {
    case 1:
        s = {960, 600, int(8LL * desktop_h / 5), desktop_h};
        break;
    case 2:
        s = {800, 1280, desktop_w, int(8LL * desktop_w / 5)};
        break;
    default:
        // The single-precision ratio against 4/3 in double: a 4:3 desktop takes the first branch.
        // No ratio known (0 before the desktop is asked): the desktop's own size, or none.
        if (desktop_ratio > 4.0 / 3.0)
            s = {800, 600, int(desktop_h * double(desktop_ratio)), desktop_h};
        else if (desktop_ratio > 0)
            s = {800, 600, desktop_w, int(desktop_w / double(desktop_ratio))};
        break;
    }
    if (desktop_w <= 0 || desktop_h <= 0) {
        s.fs_w = s.win_w;
        s.fs_h = s.win_h;
    }
    return s;
}

void apply_screen_shape(int mode) {
    const ScreenShape s = screen_shape(mode, desktop_w, desktop_h, desktop_ratio);
    win_w = s.win_w;
    win_h = s.win_h;
    fs_w = s.fs_w;
    fs_h = s.fs_h;
}

void display_window_size(int& w, int& h) {
    const WorkArea area = desktop_area();
    const float scale = display_window_scale(win_w, win_h, area.w, area.h, display_scale_choice);
    w = display_scaled_size(win_w, scale);
    h = display_scaled_size(win_h, scale);
}

float display_scale() {
    return shown.scale;
}

void display_present() {
    if (!shown.framebuffer)
        return;
    // Whole scales repeat each pixel; any other size is filtered, as nearest would drop rows.
    const float whole = std::round(shown.scale);
    const GLenum filter = whole == shown.scale && whole >= 1 ? GL_NEAREST : GL_LINEAR;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, SCREEN_W, SCREEN_H, 0, shown.topDown ? shown.h : 0, shown.w,
                      shown.topDown ? 0 : shown.h, GL_COLOR_BUFFER_BIT, filter);
    // The next frame is drawn apart again; the screenshot reads this one from there.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown.framebuffer);
}

void display_start_frames() {
    if (shown.framebuffer && !shown.topDown)
        shown.topDown = set_origin(ORIGIN_UPPER_LEFT);
}

namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

// The driver's call that copies a part of the back buffer to the window, for the display open
// now; nullptr where it has none.
CopySubBuffer copy_sub_buffer() {
    static unsigned checked = ~0u; // the display it was looked up for
    static CopySubBuffer copy = nullptr;
    if (checked != opened) {
        checked = opened;
        copy = nullptr;
        Display* dpy = glXGetCurrentDisplay();
        if (dpy) {
            XLOCK(); // Allegro's input thread shares the connection
            const char* extensions = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
            XUNLOCK();
            if (glx_has_extension(extensions, "GLX_MESA_copy_sub_buffer"))
                copy = glx_function<CopySubBuffer>("glXCopySubBufferMESA");
        }
    }
    return copy;
}

} // namespace

bool display_region_possible() {
    return !shown.framebuffer && copy_sub_buffer();
}

bool display_present_region(int x, int y, int w, int h) {
    if (!display_region_possible() || w <= 0 || h <= 0)
        return false;
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!dpy || !drawable)
        return false;
    XLOCK();
    copy_sub_buffer()(dpy, drawable, x, SCREEN_H - (y + h), w, h); // GL's rows run bottom-up
    XUNLOCK();
    return true;
}

unsigned display_count() {
    return opened;
}

bool display_open(bool full) {
    release_scaling();
    // The old window goes away here on purpose.
    xserver_forget_window();
    const bool open = full ? set_gfx_mode(GFX_OPENGL_FULLSCREEN, fs_w, fs_h, 0, 0) == 0
                           : set_gfx_mode(GFX_OPENGL_WINDOWED, win_w, win_h, 0, 0) == 0;
    if (!open)
        return false;
    opened++;
    xserver_watch_window();
    window_mark_opened();
    if (!full)
        scale_window();
    return true;
}

void get_video_info() {
    int depth = desktop_color_depth();
    if (depth <= 0) // -1 or 0: the system cannot tell
        depth = 32;
    set_color_depth(depth);
    printf("%d bpp used.\n", depth);

    desktop_res_status = get_desktop_resolution(&desktop_w, &desktop_h);
    if (desktop_res_status == 0 && desktop_w > 0 && desktop_h > 0) {
        fs_w = desktop_w;
        fs_h = desktop_h;
        desktop_ratio = float(desktop_w) / float(desktop_h);
    } else {
        fs_w = 800;
        fs_h = 600;
        desktop_ratio = UNKNOWN_RATIO;
    }
    win_w = 800;
    win_h = 600;
}

bool display_rows_top_down() {
    return shown.topDown;
}

void fatal_error(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    puts(message);
    fflush(stdout);
    allegro_message("%s", message);
    allegro_exit();
    exit(-1);
}

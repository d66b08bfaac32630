#include "platform/Pacing.h"

#include <alleggl.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>
#include <GL/glx.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Glx.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double DEFAULT_RATE = 60; // Hz, when the display does not tell

double rate = DEFAULT_RATE;
bool syncGranted = false; // the driver took the request for vertical sync
Clock::duration flipTook{};
Clock::time_point lastFlipEnd{}; // epoch: no flip since the display was made or the restart
Clock::duration sinceFlip{};
int64_t due = 0; // clock ticks; 0: nothing due yet

int64_t period_ticks() {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
        .count();
}

// Which swap-interval extension took the request, or null.
const char* request_vertical_sync(Display* dpy, GLXDrawable drawable, const char* extensions) {
    if (glx_has_extension(extensions, "GLX_EXT_swap_control")) {
        using Fn = void (*)(Display*, GLXDrawable, int);
        if (Fn f = glx_function<Fn>("glXSwapIntervalEXT")) {
            f(dpy, drawable, 1);
            return "GLX_EXT_swap_control";
        }
    }
    if (glx_has_extension(extensions, "GLX_MESA_swap_control")) {
        using Fn = int (*)(unsigned);
        if (Fn f = glx_function<Fn>("glXSwapIntervalMESA"); f && f(1) == 0)
            return "GLX_MESA_swap_control";
    }
    if (glx_has_extension(extensions, "GLX_SGI_swap_control")) {
        using Fn = int (*)(int);
        if (Fn f = glx_function<Fn>("glXSwapIntervalSGI"); f && f(1) == 0)
            return "GLX_SGI_swap_control";
    }
    return nullptr;
}

double refresh_rate(Display* dpy, GLXDrawable drawable, const char* extensions) {
    if (get_refresh_rate() > 0)
        return get_refresh_rate();
    if (glx_has_extension(extensions, "GLX_OML_sync_control")) {
        using Fn = Bool (*)(Display*, GLXDrawable, int32_t*, int32_t*);
        int32_t num = 0, den = 0;
        if (Fn f = glx_function<Fn>("glXGetMscRateOML");
            f && f(dpy, drawable, &num, &den) && num > 0 && den > 0)
            return double(num) / den;
    }
    return DEFAULT_RATE;
}

} // namespace

bool pacing_enabled() {
    const char* v = getenv("GRUBBO_UNPACED");
    return !v || !*v || strcmp(v, "0") == 0;
}

void pacing_setup_display() {
    due = 0;
    syncGranted = false;
    lastFlipEnd = Clock::time_point{};
    if (!pacing_enabled()) {
        puts("Frame pacing off (GRUBBO_UNPACED is set).");
        return;
    }
    const char* sync = nullptr;
    rate = DEFAULT_RATE;
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (dpy && drawable) {
        // Allegro's input thread shares the connection.
        XLOCK();
        const char* extensions = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
        sync = request_vertical_sync(dpy, drawable, extensions);
        syncGranted = sync != nullptr;
        rate = refresh_rate(dpy, drawable, extensions);
        XUNLOCK();
    }
    printf("Frame pacing: %s, frames due at %.0f Hz.\n", sync ? sync : "no vertical sync offered",
           rate);
}

void pacing_flip() {
    const Clock::time_point start = Clock::now();
    allegro_gl_flip();
    const Clock::time_point end = Clock::now();
    flipTook = end - start;
    sinceFlip = lastFlipEnd == Clock::time_point{} ? Clock::duration::zero() : end - lastFlipEnd;
    lastFlipEnd = end;
}

void pacing_no_flip() {
    flipTook = Clock::duration::zero();
    sinceFlip = Clock::duration::zero();
}

PacingStep pacing_step(const PacingFrame& f) {
    const int64_t P = f.period;
    const int64_t shortest = P - P / PACING_CATCH_UP_DIVISOR;
    // The display waited: the flip took a good part of a frame and ended a period after the
    // last one (or is the first since the display was made). The clock only keeps a floor that
    // a display's wait never reaches, so a driver that takes the request and does not wait
    // still cannot run far ahead.
    const bool periodApart =
        f.sinceFlip == 0 || (f.sinceFlip >= P - P / 8 && f.sinceFlip <= P + P / 8);
    const bool displayWaited = f.vsync && f.flipTook >= P / 4 && periodApart;
    if (displayWaited)
        return {false, 0, f.now + shortest};
    // A whole frame behind, or nothing due yet: start afresh a period from now.
    if (f.due == 0 || f.now > f.due + P)
        return {false, 0, f.now + P};
    if (f.now < f.due)
        return {true, f.due, f.due + P};
    // Late by less than a frame: keep to the display's rhythm, but make up no more than a
    // sixteenth of a period, so the next frame is not over almost as soon as it began.
    return {false, 0, std::max(f.due + P, f.now + shortest)};
}

void pacing_wait() {
    if (!pacing_enabled()) {
        rest(1);
        return;
    }
    PacingFrame f{};
    f.now = Clock::now().time_since_epoch().count();
    f.due = due;
    f.period = period_ticks();
    f.flipTook = flipTook.count();
    f.sinceFlip = sinceFlip.count();
    f.vsync = syncGranted;
    const PacingStep step = pacing_step(f);
    if (step.sleep)
        std::this_thread::sleep_until(Clock::time_point(Clock::duration(step.wakeAt)));
    due = step.nextDue;
}

void pacing_restart() {
    due = Clock::now().time_since_epoch().count() + period_ticks();
    flipTook = Clock::duration::zero();
    sinceFlip = Clock::duration::zero();
    lastFlipEnd = Clock::time_point{};
}

double pacing_rate() {
    return rate;
}

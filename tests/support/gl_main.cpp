// Test entry for drawing tests: a real 800 x 600 AllegroGL window under the X display.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <cstdlib>

#include "display_check.h"
#include "gl_support.h"

#if defined(GRUBBO_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!test_display_available())
        return SKIP_EXIT;
#if !defined(GRUBBO_SANITIZE)
    // Mesa's software rasteriser draws on this thread unless told otherwise: the tests draw
    // thousands of small frames, each costing less to draw than to hand to a pool of threads,
    // and a tile's pixels are the same whichever thread draws it. Not under the sanitizers:
    // their leak check crashes while the rasteriser runs on this thread.
    setenv("LP_NUM_THREADS", "0", 0);
#endif
    if (allegro_init() != 0 || install_allegro_gl() != 0) {
        fprintf(stderr, "cannot start Allegro/AllegroGL (is DISPLAY set?)\n");
        return 1;
    }
    set_color_depth(32);
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER);
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) != 0) {
        fprintf(stderr, "cannot open an OpenGL window: %s\n", allegro_error);
        return 1;
    }
    allegro_gl_flip_texture(-1);
    allegro_gl_use_mipmapping(0);
    gl_test_reset();
    const int result = RUN_ALL_TESTS();
#if defined(GRUBBO_SANITIZE)
    // Look for leaks now, while every library is still loaded: at exit Allegro unloads its
    // driver modules first, and allocations made there could no longer be named or suppressed.
    // This check replaces the one at exit; a leak ends the process with a report.
    __lsan_do_leak_check();
#endif
    return result;
}

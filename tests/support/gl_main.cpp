// Test entry for drawing tests: a real 800 x 600 AllegroGL window under the X display.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <cstdlib>

#include "display_check.h"
#include "gl_support.h"
#include "render/Text.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!test_display_available())
        return SKIP_EXIT;
    // Mesa's software rasteriser draws on this thread unless told otherwise: the tests draw
    // thousands of small frames, each costing less to draw than to hand to a pool of threads,
    // and a tile's pixels are the same whichever thread draws it. Under the sanitizers the
    // pool's threads, still there at exit, also crash the leak check now and then.
    setenv("LP_NUM_THREADS", "0", 0);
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
    // As the game does at its end: the fonts' glyphs are kept until then, so the leak check at
    // exit (under the sanitizers, after Allegro has stopped its threads) finds none left.
    text_release_font_sources();
    return result;
}

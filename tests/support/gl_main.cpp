// Test entry for drawing tests: a real 800 x 600 AllegroGL window under the X display.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>

#include "gl_support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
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
    return RUN_ALL_TESTS();
}

// Test entry for logic tests: Allegro without any display, 32-bit colour like the game.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "cannot start Allegro without a display\n");
        return 1;
    }
    set_color_depth(32);
    return RUN_ALL_TESTS();
}

// Writes four short flat levels (level00.map to level03.map) into a directory, so a whole story
// can be played through in well under a minute. Each has a row of food along the way.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "world/Level.h"

constexpr int LEVEL_PX = 520; // short enough to finish before the chaser drops in
constexpr int GROUND_Y = 500; // px, y grows downwards
constexpr int FOOD_KINDS = 4;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: story_levels DIR\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "story_levels: cannot start Allegro\n");
        return 1;
    }
    for (int n = 0; n < 4; n++) {
        Level lv;
        for (int x = 0; x < LEVEL_PX; x += COLUMN_WIDTH)
            lv.Plot(x, GROUND_Y, GROUND_GRASS);
        for (int i = 0; i < 3; i++)
            lv.AddApple(120 + 100 * i, GROUND_Y - 24, (n + i) % FOOD_KINDS);
        char name[16];
        snprintf(name, sizeof name, "level%02d.map", n);
        const std::string path = std::string(argv[1]) + "/" + name;
        if (!lv.Save(path.c_str()))
            return 1;
    }
    return 0;
}

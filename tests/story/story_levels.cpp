// Writes four short flat levels (level00.map to level03.map) into a directory, so a whole story
// can be played through in well under a minute. The horse pastures (level 1), where the story
// test stops to look at play, are long enough not to end on their own and hold a row of food;
// the other three end at the pig's first step to the right, however long or short the frames
// of a loaded machine are.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "world/Level.h"

constexpr int PLAY_LEVEL = 1;
constexpr int PLAY_LEVEL_PX = 520; // short enough to finish before the chaser drops in
// The pig starts at the left bound (12 px) and the level ends once it is more than 16 px short
// of the right end: with 7 columns (28 px) any move to the right ends it.
constexpr int STEP_LEVEL_PX = 7 * COLUMN_WIDTH;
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
        const int width = n == PLAY_LEVEL ? PLAY_LEVEL_PX : STEP_LEVEL_PX;
        for (int x = 0; x < width; x += COLUMN_WIDTH)
            lv.Plot(x, GROUND_Y, GROUND_GRASS);
        if (n == PLAY_LEVEL)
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

// Writes four levels (level00.map to level03.map) into a directory, made so that the story test
// plays the same on an idle machine and on a loaded one, whose long frames change how far the
// pig gets: the pig runs and jumps only with the frames' time, but here it needs neither.
// Each level is 7 columns (28 px) wide with its ground far below. The pig starts at the left
// bound (12 px) in the air, and the level ends once the pig is more than 16 px short of the
// right end, that is at x > 12: it falls straight down while no key is held (no ground to land
// on and push it for the whole test), and the first frame with the right arrow held ends the
// level, however short or long that frame is. The chaser falls from above the pig and never
// catches it up. Three food items wait where the pig starts and are eaten in its first frame.
// The horse pastures (level 1, the area the story picks) are the exception: their ground lies
// right under the pig's feet, so the chaser lands beside the pig and catches it, the story's
// game over; the story holds the left arrow there, pressing the pig against the level's left
// edge (standing on the ground, long frames would let it creep right, out of the level), and
// the first frame with the right arrow held still ends the level.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameContent.h"
#include "world/Level.h"

constexpr int LEVEL_COLUMNS = 7;
// Reached after about a minute of falling: never while the test plays.
constexpr int GROUND_Y = 2000000; // px, y grows downwards
constexpr int START_X = 12;       // px, the pig's left bound
constexpr int START_Y = 0;        // px, where the pig starts, and the pastures' ground
constexpr int CATCH_LEVEL = 1;    // the horse pastures
constexpr int FOOD_ABOVE = 32;    // px: food this far above the pig is at its mouth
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
    for (int n = 0; n < LEVEL_COUNT; n++) {
        Level lv;
        const int ground = n == CATCH_LEVEL ? START_Y : GROUND_Y;
        for (int c = 0; c < LEVEL_COLUMNS; c++)
            lv.Plot(c * COLUMN_WIDTH, ground, GROUND_GRASS);
        for (int i = 0; i < 3; i++)
            lv.AddFood(START_X + i, -FOOD_ABOVE, (n + i) % FOOD_KINDS);
        const std::string path = std::string(argv[1]) + "/" + level_file_name(n);
        if (!lv.Save(path.c_str()))
            return 1;
    }
    return 0;
}

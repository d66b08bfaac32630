// grubbo_bot RUN_DIR: plays every shipped level with the game's logic and prints a table.
// Exits 0 when each level was finished without the pig being caught.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Bot.h"
#include "world/Level.h"

constexpr int LEVEL_COUNT = 4;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s RUN_DIR\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "cannot start Allegro\n");
        return 1;
    }
    set_color_depth(32);
    srand(1); // the same food losses on every run

    level = new Level;
    bool allFinished = true;
    char rows[LEVEL_COUNT][160] = {};
    for (int i = 0; i < LEVEL_COUNT; i++) {
        char path[4096];
        snprintf(path, sizeof path, "%s/level%02d.map", argv[1], i);
        if (!level->Load(path)) {
            snprintf(rows[i], sizeof rows[i], "| level%02d.map | not loaded | | | | |", i);
            allFinished = false;
            continue;
        }
        const BotRun r = bot_play();
        snprintf(rows[i], sizeof rows[i], "| level%02d.map | %s | %.2f s | %d | %d | %s |", i,
                 r.finished ? "yes" : "no", r.time, r.collected, r.lost, r.caught ? "yes" : "no");
        allFinished = allFinished && r.finished && !r.caught;
    }
    delete level;
    level = nullptr;

    puts("| level | reached the end | time | food collected | food lost | caught |");
    puts("|---|---|---|---|---|---|");
    for (const auto& row : rows)
        puts(row);
    printf("%s\n", allFinished ? "every level finished" : "NOT every level finished");
    return allFinished ? 0 : 1;
}

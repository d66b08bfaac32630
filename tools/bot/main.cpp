// grubbo_bot [--person [--attempts N] [--seed S] [--verbose]] RUN_DIR [LEVEL...]
//
// Plays the shipped levels (all four, or the numbers given) with the game's logic and prints
// a table. The look-ahead bot exits 0 when each level was finished without the pig being
// caught. With --person, the bot that plays like a person makes N attempts per level, with the
// seeds S, S + 1, ..., and exits 0 when it reached the end of the hen house in at least half
// of them and of every other level in at least a third.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bot.h"
#include "world/Food.h"
#include "world/Level.h"

namespace {

constexpr int LEVEL_COUNT = 4;
constexpr int HEN_HOUSE = 0;

struct Options {
    bool person = false, verbose = false;
    int attempts = 100;
    uint32_t seed = 1;
    std::string runDir;
    std::vector<int> levels;
};

bool parse_number(const char* s, long long lo, long long hi, long long& v) {
    char* end = nullptr;
    errno = 0;
    v = strtoll(s, &end, 10);
    return errno == 0 && end != s && *end == '\0' && v >= lo && v <= hi;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        long long v;
        if (strcmp(a, "--person") == 0) {
            o.person = true;
        } else if (strcmp(a, "--verbose") == 0) {
            o.verbose = true;
        } else if (strcmp(a, "--attempts") == 0 && i + 1 < argc &&
                   parse_number(argv[i + 1], 1, 100000, v)) {
            o.attempts = int(v);
            i++;
        } else if (strcmp(a, "--seed") == 0 && i + 1 < argc &&
                   parse_number(argv[i + 1], 0, 0xffffffffLL, v)) {
            o.seed = uint32_t(v);
            i++;
        } else if (a[0] == '-') {
            return false;
        } else if (o.runDir.empty()) {
            o.runDir = a;
        } else if (parse_number(a, 0, LEVEL_COUNT - 1, v)) {
            o.levels.push_back(int(v));
        } else {
            return false;
        }
    }
    if (o.levels.empty())
        for (int i = 0; i < LEVEL_COUNT; i++)
            o.levels.push_back(i);
    return !o.runDir.empty();
}

bool load_level(const Options& o, int n) {
    char name[32];
    snprintf(name, sizeof name, "/level%02d.map", n);
    return level->Load((o.runDir + name).c_str());
}

// One run of the look-ahead bot per level.
bool look_ahead(const Options& o) {
    srand(o.seed); // the same food losses on every run
    bool allFinished = true;
    std::vector<std::string> rows;
    for (int n : o.levels) {
        char row[200];
        if (!load_level(o, n)) {
            snprintf(row, sizeof row, "| level%02d.map | not loaded | | | | |", n);
            allFinished = false;
        } else {
            const BotRun r = bot_play();
            snprintf(row, sizeof row, "| level%02d.map | %s | %.2f s | %d | %d | %s |", n,
                     r.finished ? "yes" : "no", r.time, r.collected, r.lost,
                     r.caught ? "yes" : "no");
            allFinished = allFinished && r.finished && !r.caught;
        }
        rows.push_back(row);
    }
    puts("| level | reached the end | time | food collected | food lost | caught |");
    puts("|---|---|---|---|---|---|");
    for (const auto& row : rows)
        puts(row.c_str());
    printf("%s\n", allFinished ? "every level finished" : "NOT every level finished");
    return allFinished;
}

// Attempts of the person on each level, against the share each level needs.
bool person(const Options& o) {
    bool allMet = true;
    std::vector<std::string> rows;
    for (int n : o.levels) {
        const int divisor = n == HEN_HOUSE ? 2 : 3;
        const int needed = (o.attempts + divisor - 1) / divisor;
        char row[240];
        if (!load_level(o, n)) {
            snprintf(row, sizeof row, "| level%02d.map | not loaded | | | | |", n);
            allMet = false;
            rows.push_back(row);
            continue;
        }
        int reached = 0, jumps = 0;
        float timeSum = 0;
        std::vector<Food> food;
        for (const Food* a : level->food)
            food.push_back(*a);
        for (int k = 0; k < o.attempts; k++) {
            // Every attempt finds the food as the level file laid it out.
            level->ReplaceFood(food);
            const uint32_t seed = o.seed + uint32_t(k);
            const BotRun r = person_play(seed);
            jumps += r.jumps;
            if (r.finished) {
                reached++;
                timeSum += r.time;
            }
            if (o.verbose)
                printf("level%02d.map seed %u: %s at x %.0f after %.2f s, %d eaten, %d lost, "
                       "%d jumps\n",
                       n, seed, r.finished ? "finished" : (r.caught ? "caught" : "out of time"),
                       r.x, r.time, r.collected, r.lost, r.jumps);
        }
        const bool met = reached >= needed;
        allMet = allMet && met;
        snprintf(row, sizeof row, "| level%02d.map | %d / %d | %d | %.1f s | %.1f | %s |", n,
                 reached, o.attempts, needed, reached ? timeSum / float(reached) : 0.0f,
                 float(jumps) / float(o.attempts), met ? "yes" : "NO");
        rows.push_back(row);
    }
    printf("person-like play: %.0f ms reaction, frames of 1/120 to 1/30 s, seeds %u to %u\n",
           double(PersonRules().reaction) * 1000, o.seed, o.seed + uint32_t(o.attempts) - 1);
    puts("| level | reached the end | needed | mean time when reached | jumps per attempt | met |");
    puts("|---|---|---|---|---|---|");
    for (const auto& row : rows)
        puts(row.c_str());
    printf("%s\n",
           allMet ? "every level finished often enough" : "NOT every level finished often enough");
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        fprintf(stderr,
                "usage: %s [--person [--attempts N] [--seed S] [--verbose]] RUN_DIR [LEVEL...]\n",
                argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "cannot start Allegro\n");
        return 1;
    }
    set_color_depth(32);

    level = new Level;
    const bool ok = o.person ? person(o) : look_ahead(o);
    delete level;
    level = nullptr;
    return ok ? 0 : 1;
}

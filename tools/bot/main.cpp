// grubbo_bot [--person [--attempts N] [--seed S] [--reaction MS] [--report] [--verbose]]
//            RUN_DIR [LEVEL...]
// grubbo_bot --record DIR [--seed S] RUN_DIR [LEVEL...]
//
// Plays the shipped levels (all four, or the numbers given) with the game's logic and prints
// a table. The look-ahead bot exits 0 when each level was finished without the pig being
// caught. With --person, the bot that plays like a person makes N attempts per level, with the
// seeds S, S + 1, ..., reacting MS ms after what it sees (200 by default), and prints for each
// level how often it reached the end, how much of the time the chaser was on the screen, how
// often it touched the pig and where along the level the catches fell; it exits 0 when the
// levels make a curve (see Tally.h), or with --report whenever every level loaded.
// With --record, the look-ahead bot's runs are recorded as the game records a level and
// written to DIR/levelNN.replay: the demos the game ships.
#include <allegro.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bot.h"
#include "Tally.h"
#include "characters/Pig.h"
#include "characters/Replay.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/Random.h"

namespace {

constexpr int LEVEL_COUNT = 4;

struct Options {
    bool person = false, verbose = false, report = false;
    int attempts = 100;
    uint32_t seed = 1;
    float reaction = PersonRules().reaction; // s
    std::string runDir;
    std::string recordDir; // --record: each level's run kept there as its demo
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
        } else if (strcmp(a, "--record") == 0 && i + 1 < argc && *argv[i + 1]) {
            o.recordDir = argv[++i];
        } else if (strcmp(a, "--verbose") == 0) {
            o.verbose = true;
        } else if (strcmp(a, "--report") == 0) {
            o.report = true;
        } else if (strcmp(a, "--reaction") == 0 && i + 1 < argc &&
                   parse_number(argv[i + 1], 0, 10000, v)) {
            o.reaction = float(v) / 1000;
            i++;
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

// The look-ahead bot's run of level n, recorded through the game's recording and written to
// the record folder as the level's demo. False with a line when it cannot be.
bool record(const Options& o, int n, Replay& demo, BotRun& r) {
    char name[32];
    snprintf(name, sizeof name, "/level%02d.map", n);
    if (!replay_level_hash((o.runDir + name).c_str(), demo.levelHash)) {
        fprintf(stderr, "cannot read %s%s\n", o.runDir.c_str(), name);
        return false;
    }
    demo.level = n;
    demo.seed = o.seed + uint32_t(n);
    Pig::lossTime = 0;
    player.score = 0;
    r = bot_play(600, &demo);
    snprintf(name, sizeof name, "/level%02d%s", n, REPLAY_EXTENSION);
    const std::string path = o.recordDir + name;
    std::string why;
    if (!replay_write(path.c_str(), demo, why)) {
        fprintf(stderr, "cannot write %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    printf("%s: %s\n", path.c_str(), replay_describe(demo.outcome).c_str());
    return r.finished;
}

// One run of the look-ahead bot per level.
bool look_ahead(const Options& o) {
    play_random.Seed(o.seed); // the same food losses on every run
    bool allFinished = true;
    std::vector<std::string> rows;
    for (int n : o.levels) {
        char row[200];
        if (!load_level(o, n)) {
            snprintf(row, sizeof row, "| level%02d.map | not loaded | | | | |", n);
            allFinished = false;
        } else {
            Replay demo;
            BotRun r;
            if (o.recordDir.empty()) {
                r = bot_play();
            } else if (!record(o, n, demo, r)) {
                allFinished = false;
            }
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

// The catches of every level along its length, CATCH_STRETCH px to a column.
void print_catches(const std::vector<LevelTally>& tallies, int length) {
    const size_t stretches = tally_histogram({}, CATCH_STRETCH, length).size();
    printf("catches along the level, by the %d px stretch they fell in (its start, in 1000 px)\n"
           "| level |",
           CATCH_STRETCH);
    for (size_t i = 0; i < stretches; i++)
        printf(" %zu |", i * CATCH_STRETCH / 1000);
    printf("\n|---|");
    for (size_t i = 0; i < stretches; i++)
        printf("---|");
    printf("\n");
    for (const LevelTally& t : tallies) {
        printf("| level%02d.map |", t.level);
        for (int c : tally_histogram(t.catches, CATCH_STRETCH, length))
            printf(c ? " %d |" : " . |", c);
        printf("\n");
    }
}

void print_tallies(const std::vector<LevelTally>& tallies) {
    printf("| level | reached the end | chaser on screen | touched | touches per attempt | "
           "caught | most catches in %d px | mean time when reached | jumps per attempt | "
           "holding right alone |\n",
           CATCH_STRETCH);
    puts("|---|---|---|---|---|---|---|---|---|---|");
    for (const LevelTally& t : tallies) {
        float from;
        const int densest = tally_densest(t.catches, CATCH_STRETCH, &from);
        char where[64] = "";
        if (densest > 0)
            snprintf(where, sizeof where, " from x %.0f", double(from));
        const BotRun& r = t.rightAlone;
        char right[80];
        snprintf(right, sizeof right, "%s at x %.0f after %.1f s",
                 r.caught ? "caught" : (r.finished ? "finished" : "out of time"), double(r.x),
                 double(r.time));
        printf("| level%02d.map | %d / %d | %.1f %% | %.0f %% | %.2f | %d | %d%s | %.1f s | %.1f | "
               "%s |\n",
               t.level, t.reached, t.attempts, double(t.OnScreenShare()) * 100,
               double(t.TouchedShare()) * 100, double(t.TouchesPerRun()), t.caught, densest, where,
               t.reached ? double(t.reachedTime) / t.reached : 0.0, double(t.jumps) / t.attempts,
               right);
    }
}

// Attempts of the person on each level, and whether the levels make the curve.
bool person(const Options& o) {
    PersonRules rules;
    rules.reaction = o.reaction;
    std::vector<LevelTally> tallies;
    bool loaded = true;
    int longest = 0;
    for (int n : o.levels) {
        if (!load_level(o, n)) {
            printf("level%02d.map could not be loaded\n", n);
            loaded = false;
            continue;
        }
        longest = std::max(longest, int(level->heights.size()) * COLUMN_WIDTH);
        LevelTally t;
        t.level = n;
        std::vector<Food> food;
        for (const Food* a : level->food)
            food.push_back(*a);
        for (int k = 0; k < o.attempts; k++) {
            // Every attempt finds the food as the level file laid it out.
            level->ReplaceFood(food);
            const uint32_t seed = o.seed + uint32_t(k);
            const BotRun r = person_play(seed, rules);
            t.Add(r);
            if (o.verbose)
                printf("level%02d.map seed %u: %s at x %.0f after %.2f s, %d eaten, %d lost, "
                       "%d jumps, %d touches, the chaser on the screen for %.1f s\n",
                       n, seed, r.finished ? "finished" : (r.caught ? "caught" : "out of time"),
                       r.x, r.time, r.collected, r.lost, r.jumps, r.touches, r.chaserInView);
        }
        level->ReplaceFood(food);
        srand(o.seed);
        t.rightAlone = bot_hold_right();
        tallies.push_back(t);
    }
    printf("person-like play: %.0f ms reaction, frames of 1/120 to 1/30 s, seeds %u to %u\n",
           double(rules.reaction) * 1000, o.seed, o.seed + uint32_t(o.attempts) - 1);
    print_tallies(tallies);
    print_catches(tallies, longest);
    if (o.report)
        return loaded;
    const std::vector<std::string> faults = tally_curve_faults(tallies, LEVEL_COUNT - 1);
    for (const std::string& f : faults)
        printf("not met: %s\n", f.c_str());
    const bool met = loaded && faults.empty();
    printf("%s\n", met ? "the levels make the curve" : "the levels do NOT make the curve");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        fprintf(stderr,
                "usage: %s [--person [--attempts N] [--seed S] [--reaction MS] [--report] "
                "[--verbose]] RUN_DIR [LEVEL...]\n"
                "       %s --record DIR [--seed S] RUN_DIR [LEVEL...]\n",
                argv[0], argv[0]);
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

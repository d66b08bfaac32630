// The process entry point: the command line and the folders, then the game in grubbo_core.
#include <pwd.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ConfigCheck.h"
#include "characters/Ghost.h"
#include "characters/Replay.h"
#include "platform/Paths.h"
#include "platform/Signals.h"
#include "screens/Replays.h"
#include "platform/Rasteriser.h"
#include "program/FrameLoop.h"

#ifndef GRUBBO_DATADIR
#define GRUBBO_DATADIR ""
#endif

namespace {

std::string executable_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash > 0 ? slash : 1);
}

std::string home_dir() {
    const char* home = getenv("HOME");
    if (home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The datafile is missing everywhere: say so on standard output and in a message box (when a
// display is there for one), and write nothing.
int no_data(const std::string& message) {
    puts(message.c_str());
    fflush(stdout);
    if (allegro_init() == 0) {
        allegro_message("%s", message.c_str());
        allegro_exit();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    signals_start();
    const char* program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "grubbo";
    if (const char* slash = strrchr(program, '/'))
        program = slash[1] ? slash + 1 : program;
    // The game's own background run that measures the software rasteriser (platform/Rasteriser.h).
    if (argc == 5 && strcmp(argv[1], "--measure-rasteriser") == 0)
        return rasteriser_measure_main(atoi(argv[2]), atoi(argv[3]), argv[4]);
    GameOptions options;
    std::string error;
    if (!options_parse(argc, argv, options, error)) {
        fprintf(stderr, "%s: %s\n%s", program, error.c_str(), options_usage(program).c_str());
        return 2;
    }
    if (options.help) {
        fputs(options_usage(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        printf("Grubbo the Hog %s\n", GRUBBO_VERSION);
        return 0;
    }

    // allegro_init reads the user's allegro.cfg or ~/.allegrorc, and loops for ever on some bytes
    // that are not text: such a file is left out, in one line.
    config_guard_allegro_file(executable_dir());
    // The replay is read before the data folder becomes the working folder, where a relative
    // name would no longer lead to it; bad input ends here with one line, before any window.
    Replay replay;
    std::string why;
    if (!options.replay.empty() && !replay_read(options.replay.c_str(), replay, why)) {
        fprintf(stderr, "%s: %s cannot be replayed: %s\n", program, options.replay.c_str(),
                why.c_str());
        return 2;
    }
    if (const char* ghost = getenv("GRUBBO_GHOST"))
        ghost_enabled = strcmp(ghost, "0") != 0;

    const DataSearch search = paths_find_data(options.datadir, GRUBBO_DATADIR, executable_dir());
    if (search.dir.empty())
        return no_data(paths_not_found_message(search));
    if (!search.runFolder) {
        if (chdir(search.dir.c_str()) != 0)
            return no_data(paths_not_found_message(search));
        const std::string dir = paths_player_dir(getenv("XDG_DATA_HOME"), home_dir().c_str());
        player_dir = dir.empty() ? "(no home folder)" : dir;
        const std::string config =
            paths_settings_dir(getenv("XDG_CONFIG_HOME"), home_dir().c_str());
        settings_dir = config.empty() ? "(no home folder)" : config;
        printf("Data folder: %s%s\nPlayer's folder: %s\nSettings folder: %s\n", search.dir.c_str(),
               search.notRunFolder.empty()
                   ? ""
                   : (" (not a run folder: " + search.notRunFolder + ")").c_str(),
               player_dir.c_str(), settings_dir.c_str());
    }
    if (!options.replay.empty()) {
        uint64_t hash = 0;
        if (!replays_level_hash(replay.level, hash)) {
            fprintf(stderr,
                    "%s: %s cannot be replayed: its level file level%02d.map cannot be read\n",
                    program, options.replay.c_str(), int(replay.level));
            return 2;
        }
        if (!replay_fits(replay, hash, why)) {
            fprintf(stderr, "%s: %s cannot be replayed: %s\n", program, options.replay.c_str(),
                    why.c_str());
            return 2;
        }
    }
    return grubbo_main(options, options.replay.empty() ? nullptr : &replay);
}
END_OF_MAIN()

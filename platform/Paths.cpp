/*
 * Finds the game's data, settles whether the working folder may also take the player's files,
 * names and makes the folders for those files, and parses the command line. The search fills a
 * DataSearch: its dir and runFolder tell the caller where to read and write, and its looked and
 * reasons lists feed the not-found message when dir stays empty. player_dir and settings_dir are
 * shared state that must be set before the functions that build names or make folders from them
 * are called. Failures come back as a return value and a string; nothing here prints or exits.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/DisplayScale.h"

namespace {

constexpr const char* DATAFILE = "media/grubbo.dat";

// 0 when dir holds the datafile; else ENOENT when it is not there, or the error that kept it
// from being looked at (a name too long, a folder that may not be entered).
int data_missing(const std::string& dir) {
    // An empty dir gives the bare relative name, which resolves against the working folder.
    struct stat st;
    const std::string file = dir.empty() ? DATAFILE : dir + "/" + DATAFILE;
    // ENOTDIR means that some part of the path is a plain file, so the data is simply not there
    // and needs no special reason.
    if (stat(file.c_str(), &st) != 0)
        return errno == ENOTDIR ? ENOENT : errno;
    return S_ISREG(st.st_mode) ? 0 : ENOENT;
}

// Compares device and inode, not spelling, so a symbolic link or a trailing slash still matches.
// An empty b, meaning no compiled-in folder, matches nothing.
bool same_folder(const char* a, const char* b) {
    struct stat sa, sb;
    return *b && stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Why the working folder, which holds the data, is not a run folder; "" when it is one.
std::string not_a_run_folder(const std::string& builtin) {
    if (same_folder(".", builtin.c_str()))
        return "it is the installed data folder";
    if (access(".", W_OK) != 0)
        return "the player cannot write there";
    return "";
}

// A folder named on the command line may be any length: a very long one is told by its length.
std::string shown(const std::string& dir) {
    // Up to 160 characters are shown whole; a name of 5000 becomes its first 60 followed by "...
    // (5000 characters)".
    constexpr size_t LONGEST = 160;
    if (dir.size() <= LONGEST)
        return dir;
    return dir.substr(0, 60) + "... (" + std::to_string(dir.size()) + " characters)";
}

// mkdir -p; the folder is private to the player, as the XDG layout asks.
bool make_dirs(const std::string& dir, std::string& reason) {
    // Starts at 1 so that the leading slash of an absolute path does not yield an empty name, and
    // runs to size() so that the last part is made too: "/home/a/b" tries "/home", "/home/a", then
    // "/home/a/b".
    for (size_t slash = 1; slash <= dir.size(); slash++) {
        if (slash < dir.size() && dir[slash] != '/')
            continue;
        const std::string part = dir.substr(0, slash);
        // Folders that already exist are passed over and keep their own mode; 0700 applies only to
        // those made here.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = part + ": " + strerror(errno);
            return false;
        }
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so only this check proves
    // that the result is a folder.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = dir + ": not a folder";
        return false;
    }
    return true;
}

} // namespace

// Options are taken left to right and a later one overrides an earlier one, so "-f -w" gives a
// window. Parsing stops at the first error, leaving out partly filled; help and version do not end
// it, so a bad option after them still fails.
bool options_parse(int argc, char** argv, GameOptions& out, std::string& error) {
    out = GameOptions();
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            out.help = true;
        } else if (arg == "-v" || arg == "--version") {
            out.version = true;
        } else if (arg == "-f" || arg == "--fullscreen") {
            out.fullscreen = true;
            out.displayChosen = true;
        } else if (arg == "-w" || arg == "--window") {
            out.fullscreen = false;
            out.displayChosen = true;
        } else if (arg == "--datadir" || arg == "-d") {
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = "option " + arg + " needs a folder";
                return false;
            }
            // Steps over the value so that the loop does not read it as an option.
            out.datadir = argv[++i];
        } else if (arg.rfind("--datadir=", 0) == 0 && arg.size() > 10) {
            out.datadir = arg.substr(10);
        } else if (arg == "--replay" || arg == "-r") {
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = "option " + arg + " needs a replay file";
                return false;
            }
            out.replay = argv[++i];
        } else if (arg.rfind("--replay=", 0) == 0 && arg.size() > 9) {
            out.replay = arg.substr(9);
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            const bool joined = arg != "--scale";
            if (!joined && i + 1 >= argc) {
                error = "option --scale needs a number or auto";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--scale -f" hands "-f" to the
            // scale parser. An empty value after "--scale=" goes there too.
            const std::string value = joined ? arg.substr(8) : argv[++i];
            if (!display_scale_parse(value.c_str(), out.scale)) {
                char range[96];
                snprintf(range, sizeof range, "a number from %g to %g, or auto",
                         double(DISPLAY_SCALE_MIN), double(DISPLAY_SCALE_MAX));
                error = "--scale " + value + ": the scale must be " + range;
                return false;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

// The text is written by hand, so a change to the options or defaults in options_parse has to be
// repeated here.
std::string options_usage(const char* program) {
    return std::string("Usage: ") + program +
           " [OPTION]...\n"
           "Grubbo the Hog: a greedy pig runs across the farm, chased by the chaser's henchpig.\n"
           "\n"
           "  -f, --fullscreen   start in full screen\n"
           "  -w, --window       start in a window (the default)\n"
           "  -d, --datadir DIR  read the game's data from DIR\n"
           "  -r, --replay FILE  play the replay FILE again, then exit\n"
           "      --scale N      show the window N times its size (auto: the largest whole\n"
           "                     number that fits the desktop, the default)\n"
           "  -h, --help         show this help and exit\n"
           "  -v, --version      show the version and exit\n"
           "\n"
           "Started in a folder that holds media/grubbo.dat (such as a build's run/ folder), the\n"
           "game reads and writes there. Otherwise the high score and screenshots are kept in\n"
           "$XDG_DATA_HOME/grubbo (by default ~/.local/share/grubbo), and the settings\n"
           "(grubbo.cfg, see grubbo(6)) in $XDG_CONFIG_HOME/grubbo (by default "
           "~/.config/grubbo).\n";
}

// Tries the places in order and stops at the first that holds the data. looked and reasons grow
// together, one entry per place tried, and dir stays empty when all fail.
DataSearch paths_find_data(const std::string& datadir, const std::string& builtin,
                           const std::string& exe_dir) {
    DataSearch search;
    std::vector<std::string> places;
    if (!datadir.empty()) {
        places = {datadir};
    } else {
        places = {"", builtin, exe_dir};
    }
    for (const std::string& place : places) {
        // Only the first empty place stands for the working folder; a later one is an unknown
        // folder and would search the working folder twice.
        if (place.empty() && !search.looked.empty())
            continue; // no compiled-in folder, or no executable folder known
        search.looked.push_back(place.empty() ? "." : place);
        const int missing = data_missing(place);
        // Plain absence gets an empty reason; only an error that prevented looking is spelled out.
        search.reasons.push_back(missing && missing != ENOENT ? strerror(missing) : "");
        if (missing)
            continue;
        search.dir = place.empty() ? "." : place;
        if (place.empty()) {
            search.notRunFolder = not_a_run_folder(builtin);
            search.runFolder = search.notRunFolder.empty();
            char cwd[PATH_MAX];
            // The absolute path stays valid after a change of folder; if getcwd fails, dir remains
            // ".".
            if (!search.runFolder && getcwd(cwd, sizeof cwd))
                search.dir = cwd;
        }
        return search;
    }
    return search;
}

std::string paths_not_found_message(const DataSearch& search) {
    std::string message = "FATAL ERROR: Could not find the game's data (\"";
    message += DATAFILE;
    message += "\") in ";
    for (size_t i = 0; i < search.looked.size(); i++) {
        // Three places read as "a, b or c", two as "a or b".
        if (i > 0)
            message += i + 1 == search.looked.size() ? " or " : ", ";
        const std::string why = i < search.reasons.size() ? search.reasons[i] : "";
        // "." is the mark paths_find_data leaves for the working folder, which is worded with its
        // real path when that can be had.
        if (search.looked[i] != ".") {
            message += shown(search.looked[i]);
            if (!why.empty())
                message += " (" + why + ")";
            continue;
        }
        char cwd[PATH_MAX];
        message += "the working folder";
        if (getcwd(cwd, sizeof cwd))
            message += std::string(" (") + cwd + (why.empty() ? "" : ": " + why) + ")";
        else if (!why.empty())
            message += " (" + why + ")";
    }
    message += ". From a source checkout, start the game with ./play or from build/run.";
    return message;
}

std::string paths_player_dir(const char* xdg_data_home, const char* home) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG layout says.
    if (xdg_data_home && xdg_data_home[0] == '/')
        return std::string(xdg_data_home) + "/grubbo";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/grubbo";
    // Empty here means that no folder is known, whereas an empty player_dir means the working
    // folder, so a caller has to tell the two apart.
    return "";
}

std::string player_file(const char* name) {
    return player_dir.empty() ? name : player_dir + "/" + name;
}

std::string paths_settings_dir(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && xdg_config_home[0] == '/')
        return std::string(xdg_config_home) + "/grubbo";
    if (home && home[0] == '/')
        return std::string(home) + "/.config/grubbo";
    return "";
}

std::string settings_path(const char* name) {
    return settings_dir.empty() ? name : settings_dir + "/" + name;
}

bool settings_dir_ready(std::string& reason) {
    if (settings_dir.empty())
        return true;
    // A non-empty value that is not absolute is refused before anything is made, so no folder
    // appears relative to wherever the game happens to be.
    if (settings_dir[0] != '/') {
        reason = "no home folder to keep it in";
        return false;
    }
    return make_dirs(settings_dir, reason);
}

bool player_dir_ready(std::string& reason) {
    // The working folder already exists, so there is nothing to make.
    if (player_dir.empty())
        return true;
    if (player_dir[0] != '/') {
        reason = "no home folder to keep it in";
        return false;
    }
    return make_dirs(player_dir, reason);
}

// Where the game reads its data and keeps the player's own files, and its command line.
//
// A working folder that holds "media/grubbo.dat" is a run folder (the build's run/, ./play, the
// tests): the game reads and writes there, as it always has; but not the data folder compiled in
// (an installed game started there) nor a folder the player cannot write, whose data is read
// while the player's files go to the player's folder. Otherwise the data comes from
// --datadir, the folder compiled in at build time or the executable's own folder, in that order;
// main changes into it, so every relative path of the game stays as it is, and the player's files
// go to $XDG_DATA_HOME/grubbo (~/.local/share/grubbo by default), the settings to
// $XDG_CONFIG_HOME/grubbo (~/.config/grubbo).
#pragma once

#include <string>
#include <vector>

// What the command line asked for.
struct GameOptions {
    bool help = false;
    bool version = false;
    bool fullscreen = false;    // the display opened first: a window, or the full screen
    bool displayChosen = false; // -f or -w given: the settings file's choice is not used
    std::string datadir;        // empty: look in the usual places
    std::string replay;         // a replay file to play instead of the title; empty: none
    float scale = -1; // --scale: the window's scale, 0 to fit the desktop; -1 not given (the
                      // settings file's is used)
};

// Parses argv. False with a message in error for an unknown option or a missing argument.
bool options_parse(int argc, char** argv, GameOptions& out, std::string& error);
// The usage text, ending in a newline.
std::string options_usage(const char* program);

// The outcome of looking for the data.
struct DataSearch {
    std::string dir;                  // the folder that holds the data; empty when none does
    bool runFolder = false;           // found in the working folder, which is a run folder
    std::string notRunFolder;         // why a working folder holding the data is not one
    std::vector<std::string> looked;  // every folder tried, in order
    std::vector<std::string> reasons; // for each, what kept it from being looked into, or ""
};

// Looks for "media/grubbo.dat": an explicit datadir is the only place tried; without one, the
// working folder, then builtin (the compiled-in folder), then exe_dir. Reads only. A working
// folder that holds the data but is no run folder gives its absolute path in dir.
DataSearch paths_find_data(const std::string& datadir, const std::string& builtin,
                           const std::string& exe_dir);
// The message for a search that found nothing: where it looked (with the reason where a folder
// could not be looked into, such as a name too long) and how to start from a checkout.
std::string paths_not_found_message(const DataSearch& search);

// The player's folder of an installed game: $XDG_DATA_HOME/grubbo when that is an absolute path,
// else HOME/.local/share/grubbo. Empty when neither is known.
std::string paths_player_dir(const char* xdg_data_home, const char* home);

// Where the player's files go for this run: "" for the working folder, or an absolute folder.
// Set once by main before the game starts.
extern std::string player_dir;

// The full name of one of the player's files ("grubbo.hi", "grubbo.bmp").
std::string player_file(const char* name);
// Makes the player's folder (and its parents) when missing; false with the reason otherwise.
bool player_dir_ready(std::string& reason);

// The settings folder of an installed game: $XDG_CONFIG_HOME/grubbo when that is an absolute
// path, else HOME/.config/grubbo. Empty when neither is known.
std::string paths_settings_dir(const char* xdg_config_home, const char* home);
// Where the settings file goes for this run: "" for the working folder (a run folder keeps it
// beside the data, as it keeps the high score), or an absolute folder. Set once by main.
extern std::string settings_dir;
// The settings file's full name; and the folder made when missing, as player_dir_ready does.
std::string settings_path(const char* name);
bool settings_dir_ready(std::string& reason);

// The player's settings, kept from one run to the next in "grubbo.cfg" in the settings folder
// (platform/Paths.h): the volumes, the display, the window scale and the bindings. The file is
// in Allegro's configuration format, read through Allegro's own reader once it has passed the
// text check (platform/ConfigCheck.h). Whatever is missing or wrong in it keeps its default;
// what is wrong is told in one line naming the file and the setting; nothing stops the game.
// No file means the defaults, which are the game as it always started; the file is written
// only once a setting changes.
#pragma once

#include <string>
#include <vector>

#include "platform/Bindings.h"
#include "platform/DisplayScale.h"

constexpr const char* SETTINGS_FILE = "grubbo.cfg";
// s after the last change before the file is written: a held volume key makes one write.
constexpr float SETTINGS_SAVE_DELAY = 0.5f;
// A chosen window scale's range, the display's own (platform/DisplayScale.h).
constexpr float SCALE_MIN = DISPLAY_SCALE_MIN, SCALE_MAX = DISPLAY_SCALE_MAX;

struct Settings {
    int musicVolume = 191; // Allegro's MIDI volume, 0-255 (75 % in the menu)
    int soundVolume = 255; // Allegro's digital volume, 0-255
    bool fullscreen = false;
    int shape = 0;     // 0 standard, 1 wide, 2 tall
    float scale = 0;   // window size over the screen's; 0: the largest that fits the desktop
    bool ghost = true; // a level's best run runs beside the pig as a ghost
    Bindings bindings;
};

extern Settings settings;

// The settings in text (a settings file's whole contents), starting from the defaults; a line
// for each setting that is wrong or unknown goes to problems, without the file's name.
Settings settings_parse(const std::string& text, std::vector<std::string>& problems);
// The file's contents for s; settings_parse reads them back as s.
std::string settings_text(const Settings& s);
// One line for the start-up report: "music 75%, sound 100%, window, standard shape, scale auto;
// keys LEFT RIGHT SPACE ENTER ESC; pad 1 LAST".
std::string settings_summary(const Settings& s);
// The volume as the file keeps it, in per cent like the menu, and back.
int settings_percent(int volume);
int settings_volume(int percent);

// Start-up, after allegro_init and before the display opens: reads path into settings, one
// line on standard output for each problem, and makes path the file later saves write.
void settings_load(const std::string& path);
// A setting was changed: the file is written SETTINGS_SAVE_DELAY later (settings_tick), or at
// exit (settings_save).
void settings_changed();
// Once a frame, from the frame loop: writes the file when a change is due.
void settings_tick(float dt);
// Writes the file now when anything changed since it was last written; a file read with problems
// is first kept as "grubbo.cfg.old" (one line says so). A failure is told in one line (again only
// when its reason changes) and false is returned; play goes on.
bool settings_save();

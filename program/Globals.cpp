// Every global object of the game, defined here so that their construction order is fixed:
// activeScreens, menu, game, cutscene, endoflevel, replayScreen, records, player, chaser, joystick.
// Destruction runs in reverse, after Allegro has shut down (the high score is written before,
// by grubbo_main's shutdown and by the ending).
#include <alleggl.h>

#include "characters/Pig.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/ReplayScreen.h"
#include "screens/Records.h"
#include "platform/Display.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"
#include "platform/Joystick.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "program/FrameLoop.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/Random.h"

// Plain values first: constant-initialised, ready before any constructor runs.
bool done = false;
MIDI* midi[SONG_COUNT] = {};
int currentSong = -1;
std::atomic<int> speed_counter{0};

int desktop_w = 0, desktop_h = 0;
int desktop_res_status = 0;
float desktop_ratio = 0;
int win_w = 0, win_h = 0;
int fs_w = 0, fs_h = 0;
bool display_fullscreen = false;
float display_scale_choice = 0;
DATAFILE* data = nullptr;
FONT* fMenu = nullptr;
FONT* fTitle = nullptr;
FONT* fDialog = nullptr;

FT_Library ft = nullptr;
int force_mono = 0;

Level* level = nullptr;
int food_points[4] = {100, 280, 40, 500};
int screenmode = 0;
GameScreen* resumeScreen = &cutscene;
const char* const band_website = "https://quorvals.example/";
float Pig::lossTime = 0;
Random play_random;
bool ghost_enabled = true;
bool (*menu_setup_screen)(bool want_fullscreen) = setup_screen;
int (*joystick_reinstall)() = joystick_install_driver;

// The cutscenes' scripts, the table bit, are in screens/Dialogue.cpp with the dialogue.

// Objects with constructors, in the game's order.
std::string player_dir;   // the working folder until main finds an installed game's data
std::string settings_dir; // the same for the settings file
Settings settings;        // the defaults until start-up reads the file
TextureRegistry texture;
std::list<GameScreen*> activeScreens;
Menu menu;
Game game;
Cutscene cutscene;
EndOfLevel endoflevel;
ReplayScreen replayScreen;
Records records;
Pig player;
Pig chaser(true);
Joystick joystick;

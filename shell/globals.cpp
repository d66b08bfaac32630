// Every global object of the game, defined here so that their construction order is fixed:
// toProcess, menu, game, cutscene, endoflevel, player, farmer, joystick. Destruction runs in
// reverse, after Allegro has shut down; the menu's destructor then writes the high score.
#include <alleggl.h>

#include "characters/Player.h"
#include "render/GlCompat.h"
#include "render/fudgefont.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "shell/Display.h"
#include "shell/Joystick.h"
#include "shell/Paths.h"
#include "shell/Timer.h"
#include "shell/main.h"
#include "world/Apple.h"
#include "world/Level.h"

// Plain values first: constant-initialised, ready before any constructor runs.
bool done = false;
MIDI* midi[SONG_COUNT] = {};
const char* songfile[SONG_COUNT] = {"piggies",  "backussr", "birthday", "taxman",
                                    "obladida", "monkey",   "while_my"};
int currentSong = -1;
std::atomic<int> speed_counter{0};

int dw = 0, dh = 0;
int desktop_res_status = 0;
float desktop_ratio = 0;
int win_w = 0, win_h = 0;
int fs_w = 0, fs_h = 0;
int fullscreen = 0;
DATAFILE* data = nullptr;
FONT* fMenu = nullptr;
FONT* fTitle = nullptr;
FONT* fDialog = nullptr;

FT_Library ft = nullptr;
int force_mono = 0;

Level* level = nullptr;
int scorevalue[4] = {100, 280, 40, 500};
int resumeItem = 1;
int screenmode = 0;
const char* const band_website = "https://quorvals.example/";
float Player::lossTime = 0;
int (*menu_setup_screen)(int want_fullscreen) = setup_screen;
int (*joystick_reinstall)() = joystick_install_driver;

// The cutscenes' scripts, the table bit, are in screens/CutsceneScripts.cpp with the dialogue.

// Objects with constructors, in the game's order.
std::string player_dir; // the working folder until main finds an installed game's data
TextureRegistry texture;
std::list<GameComponent*> toProcess;
Menu menu;
Game game;
Cutscene cutscene;
EndOfLevel endoflevel;
Player player;
Player farmer;
Joystick joystick;

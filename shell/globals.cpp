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

// The four scripts of the cutscenes; line 9 of the opening is rewritten by the area choice.
ScriptLine bit[SCRIPT_COUNT][SCRIPT_LINES] = {
    {
        {0, "Howdy there, I'm Farmer Ted. I have the happiest farm on the planet."},
        {0, "All of my animals are well fed and are content to live out their lives..."},
        {0, "Even the pigs which we slaughter. I just love bacon!"},
        {0, "Speaking of bacon, today is slaughtering day."},
        {0, "I can't wait to eat some pork chops from my prize-winning pig, Grubbo."},
        {1, "Not so fast Teddie. I think I prefer living."},
        {1, "Screw you and your utopian farm! I'm going to steal all your food!"},
        {0, "Grubbo!  You won't get away with this!"},
        {1, "We'll see about that. Hmm, I think I'll start off by..."},
        {0, "Oh, no! Not the [choice here]"},
        {2, "Farmer Ted's henchpig is right behind you!"},
        {2, "So you better collect as much food as you can..."},
        {2, "...and don't let him catch you!!"},
        {1, "I ain't afraid of no farmer. Let's go!"},
        {-1, ""},
    },
    {
        {0, "You won't get away with this! Return the food and I will spare you!"},
        {1, "Never! I've had enough of you and your lies."},
        {1, "I don't want to be your Christmas dinner. Instead, you shall be mine!"},
        {-1, ""},
    },
    {
        {1, "*Munch*"},
        {1, "*Snort*"},
        {1, "*Snap*"},
        {1, "You know, humans don't taste as good as you'd expect."},
        {1, "Tastes kinda like ham..."},
        {1, "I'm surprised you got this far. Yep, I'm one bad mutha, huh?"},
        {0, "But don't worry, kids, it's all pretend. See? I'm still alive."},
        {1, "Yup. We're good friends. That's all, folks! Hope you enjoyed the game!"},
        {0, "And the cheesy dialogue!"},
        {2, "Hey, I heard that!"},
        {2, "Be sure to check out the band Quorvals..."},
        {2, band_website},
        {2, "Those kids sure make good music."},
        {-1, ""},
    },
    {
        {0, "You didn't think you were going to get away, did you?"},
        {0, "I absolutely looooooove bacon."},
        {0, "*Slash*"},
        {0, "*Drip*"},
        {0, "*Sizzle*"},
        {0, "*Snarf*"},
        {2, "Would you like to try this level again?"},
        {-1, ""},
    },
};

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

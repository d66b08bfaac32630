// The title menu, which keeps the high score (its file: screens/HighScore.h).
#pragma once

#include <string>
#include <vector>
#include "screens/HighScore.h"
#include "screens/Screen.h"

// The band's page, opened by the menu and shown in the ending.
extern const char* const band_website;

enum MenuItem {
    MENU_NEW_GAME,
    MENU_RESUME,
    MENU_DISPLAY,
    MENU_SHAPE,
    MENU_MUSIC,
    MENU_SOUND,
    MENU_WEBSITE,
    MENU_EXIT,
    MENU_ITEM_COUNT
};

class Menu : public GameScreen {
  public:
    std::vector<std::string> items;
    int selection = 0;
    int highscore = 0;
    // The score's file; empty until the game has reached its menu, so that a start that fails
    // and every tool linked with the game write no score.
    std::string highscoreFile;

    // True while a game waits behind the menu (Escape, the window's focus lost, a level that
    // could not be loaded), false at start-up and once a game has ended.
    bool gameWaiting = false;

    Menu();
    // The marker opens on "Resume Game" when a game waits, else on "New Game".
    void Enter() override;
    // Start-up, once the menu is up: reads the score from path, removes a temporary file that a
    // killed run left beside it, and makes path the file SaveHighscore writes.
    void OpenHighscore(const std::string& path);
    // Keeps the larger of highscore and the score on disk (another copy may have saved a better
    // one) and writes it when the file does not hold it yet. A score that cannot be saved is
    // told in one line on standard output and false is returned; the old file stays as it was.
    bool SaveHighscore();

    void Draw(BITMAP* bmp) override;
    bool Update(float dt) override; // true when an Enter was handled
    // The items, the marker's place, the score and the monitor named: all the title draws.
    bool PictureKey(std::string& key) const override;
    void ProcessOptions(int item);
};

extern Menu menu;
// The screen "Resume Game" returns to, as it was left: play, a cutscene or the level-complete
// screen.
extern GameScreen* resumeScreen;
// Back to the menu from another screen, whose "Resume Game" then returns to here.
void menu_interrupt(GameScreen* here);
// Back to the menu once a game has ended (finished, or given up): "Resume Game" shows the
// opening the cutscene has been set back to.
void menu_after_game();
extern int screenmode; // 0 standard, 1 wide, 2 tall

// The display switch behind the window and shape items; setup_screen unless a test replaces it.
extern bool (*menu_setup_screen)(bool want_fullscreen);

// "Widescreen", "Tallscreen" or "Standard" for a desktop's width / height.
const char* monitor_kind(float ratio);

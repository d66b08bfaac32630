// The title menu, and the high score with its file "grubbo.hi".
#pragma once

#include <string>
#include <vector>
#include "screens/Screen.h"

// The band's page, opened by the menu and shown in the ending.
extern const char* const band_website;

constexpr const char* HIGHSCORE_FILE = "grubbo.hi"; // in the player's folder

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

    Menu();
    // Start-up, once the menu is up: reads the score from path, removes a temporary file that a
    // killed run left beside it, and makes path the file SaveHighscore writes.
    void OpenHighscore(const std::string& path);
    // Keeps the larger of highscore and the score on disk (another copy may have saved a better
    // one) and writes it when the file does not hold it yet. A score that cannot be saved is
    // told in one line on standard output and false is returned; the old file stays as it was.
    bool SaveHighscore();

    void Draw(BITMAP* bmp) override;
    bool Update(float dt) override; // true when an Enter was handled
    void ProcessOptions(int item);
};

extern Menu menu;
extern int resumeItem; // screen "Resume Game" returns to: 0 play, 1 cutscene, 2 level complete
extern int screenmode; // 0 standard, 1 wide, 2 tall

// The display switch behind the window and shape items; setup_screen unless a test replaces it.
extern bool (*menu_setup_screen)(bool want_fullscreen);

// Reads and writes the high score; writing goes through a temporary file and a rename, or
// in place when the folder takes no new file but the file may be written (its mode is kept).
// A missing or unreadable file reads 0; a short one gives its bytes as the low-order ones.
// A failed write leaves the old file whole and puts the reason into reason.
int highscore_read(const char* path);
bool highscore_write(const char* path, int score, std::string* reason = nullptr);
// Removes the temporary files ("grubbo.hi.tmp-XXXXXX") that a run killed mid-write left beside
// path.
void highscore_remove_leftovers(const char* path);

// Opens the address in the user's browser through xdg-open, without a shell; failure is ignored.
void open_web_page(const char* url);
// "Widescreen", "Tallscreen" or "Standard" for a desktop's width / height.
const char* monitor_kind(float ratio);

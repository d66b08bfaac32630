// The title menu, and the high score with its file "grubbo.hi".
#pragma once

#include <string>
#include <vector>
#include "shell/main.h"

// The band's page, opened by the menu and shown in the ending.
extern const char* const band_website;

constexpr const char* HIGHSCORE_FILE = "grubbo.hi"; // in the working directory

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

class Menu : public GameComponent {
  public:
    std::vector<std::string> items;
    int selection = 0;
    int highscore = 0;

    Menu();           // reads "grubbo.hi"
    ~Menu() override; // writes "grubbo.hi"

    void Draw(BITMAP* bmp) override;
    bool Update(float dt) override; // true when an Enter was handled
    void ProcessOptions(int item);
};

extern Menu menu;
extern int resumeItem; // screen "Resume Game" returns to: 0 play, 1 cutscene, 2 level complete
extern int screenmode; // 0 standard, 1 wide, 2 tall

// The display switch behind the window and shape items; setup_screen unless a test replaces it.
extern int (*menu_setup_screen)(int want_fullscreen);

// Reads and writes the high score; writing goes through a temporary file and a rename.
// A missing or unreadable file reads 0; a short one gives its bytes as the low-order ones.
int highscore_read(const char* path);
bool highscore_write(const char* path, int score);

// Opens the address in the user's browser through xdg-open, without a shell; failure is ignored.
void open_web_page(const char* url);
// "Widescreen", "Tallscreen" or "Standard" for a desktop's width / height.
const char* monitor_kind(float ratio);

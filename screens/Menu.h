// The title menu, and the high score with its file "grubbo.hi".
#pragma once

#include <string>
#include <vector>
#include "shell/main.h"

// The band's page, opened by the menu and shown in the ending.
extern const char* const band_website;

class Menu : public GameComponent {
  public:
    std::vector<std::string> items;
    int selection = 0;
    int highscore = 0;

    Menu();  // reads "grubbo.hi"
    ~Menu() override; // writes "grubbo.hi"

    void Draw(BITMAP* bmp) override;
    bool Update(float dt) override;
    void ProcessOptions(int item);
};

extern Menu menu;
extern int resumeItem; // screen "Resume Game" returns to: 0 play, 1 cutscene, 2 level complete
extern int screenmode; // 0 standard, 1 wide, 2 tall

// Reads and writes the high score; writing goes through a temporary file and a rename.
int highscore_read(const char* path);
bool highscore_write(const char* path, int score);

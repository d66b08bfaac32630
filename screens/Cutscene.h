// The dialogue screen: the opening with the area choice, the confrontation, the ending, game over.
#pragma once

#include "screens/Screen.h"

constexpr int SCRIPT_COUNT = 4;
constexpr int SCRIPT_LINES = 16;

// The opening's line where the first area is picked, and the line that answers it.
constexpr int AREA_CHOICE_LINE = 8;
constexpr int AREA_REPLY_LINE = 9;
constexpr int GAME_OVER_SCENE = 3;
constexpr int RETRY_CHOICE_LINE = 6;

struct ScriptLine {
    int speaker; // 0 Farmer Ted, 1 Grubbo, 2 Narvell; -1 ends the script
    const char* text;
};

extern ScriptLine dialogue[SCRIPT_COUNT][SCRIPT_LINES];

class Cutscene : public GameScreen {
  public:
    int scene = 0; // 0 opening, 1 confrontation, 2 ending, 3 game over
    int line = 0;
    int selection = 0;  // carried from the retry choice to the next area choice
    int savedScene = 0; // the script to go back to after a retried level
    // Set by GameOver: the next update holds keys pressed before the scene was on screen (a
    // jump in the frame of the catch), which must not skip its first line.
    bool justOpened = false;

    bool Update(float dt) override;
    void Draw(BITMAP* target) override;
    // The line, its speaker and the choice with its marker and best times; none over the
    // frozen game of the game-over scene, whose picture is the play screen's.
    bool PictureKey(std::string& key) const override;
    // The opening of a new game, from its first line (the menu's "New Game").
    void StartOpening();
    // The game-over script, after the chaser caught an empty-handed pig (the play screen). The
    // retry question then opens on "Yes, please", whatever the area choice left the marker on.
    void GameOver();

  private:
    // One update for each kind of line: the area choice, the retry question, a plain line.
    bool UpdateAreaChoice(const std::vector<int>& codes);
    bool UpdateRetryChoice(const std::vector<int>& codes);
    bool UpdateLine(const std::vector<int>& codes);
    void DrawPanel();     // the translucent ground of the lines drawn over the frozen game
    void DrawAreaBests(); // each area's best time beside the area choice
};

extern Cutscene cutscene;

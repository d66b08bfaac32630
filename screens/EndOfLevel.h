// "Level Complete!" over the frozen play scene for 4 seconds, with this run's time and score
// beside the level's records, then the next level.
#pragma once

#include <string>

#include "screens/Records.h"
#include "screens/Screen.h"

class EndOfLevel : public GameScreen {
  public:
    float elapsed = 0; // seconds shown
    // The run just finished, as shown.
    int level = 0;
    float runTime = 0; // s
    int runScore = 0;  // points scored in the level
    RecordNews news;   // the records this run set

    // Called by the play screen when the pig passed the end of the level: the run goes into the
    // records, and this screen is shown.
    void LevelFinished(int levelNo, float seconds, int score);
    void Enter() override; // the pause starts afresh

    bool Update(float dt) override;
    void Draw(BITMAP* bmp) override;
};

extern EndOfLevel endoflevel;

// The level-complete lines for a run: this run's time and score beside the level's best ones
// with their days, then what this run set, if anything ("" then).
struct EndOfLevelLines {
    std::string time, bestTime, score, bestScore, news;
};
EndOfLevelLines end_of_level_lines(float seconds, int score, const LevelRecord& best,
                                   const RecordNews& news);

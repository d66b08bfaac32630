// Plays a replay again through the play screen, in real time: for "grubbo --replay FILE" (the
// program ends after it) and for the title's demos (any key or button returns to the title).
// The player's game (the level, the pigs, the play screen with its clock and recording, the
// random numbers, the resume point) is put aside at the start and put back whole at the end,
// so a replay changes nothing of it: no score, record, high score or replay is written.
#pragma once

#include <memory>
#include <string>

#include "characters/Pig.h"
#include "characters/Replay.h"
#include "screens/Game.h"
#include "screens/Screen.h"
#include "world/Level.h"
#include "world/Random.h"

class ReplayScreen : public GameScreen {
  public:
    // Loads the replay's level into a level of its own and makes this the active screen.
    // demo: a title demo, ended by any key; otherwise the program ends after the replay.
    // False with the reason when the level cannot be loaded (nothing is changed then).
    bool Start(const Replay& replay, const std::string& name, bool demo, std::string& why);
    bool Update(float dt) override;
    void Draw(BITMAP* bmp) override;
    // The program is ending: a replay still playing puts the player's game back first, so
    // that what shutdown keeps (the run being played) is the player's.
    void Abandon();

  private:
    void Step(float dt);
    void Finish(); // puts the player's game back

    Replay run;
    std::string name;
    bool demo = false;
    size_t next = 0;    // the first frame not yet played
    float owed = 0;     // s of real time not yet played
    bool ended = false; // the frames are played out: the end is shown
    float endShown = 0; // s the end has been shown
    int32_t end = REPLAY_UNFINISHED;

    bool playing = false; // Start has put the player's game aside
    std::unique_ptr<Level> own;
    Level* savedLevel = nullptr;
    Game savedGame;
    Pig savedPlayer, savedChaser;
    float savedLoss = 0;
    Random savedRandom;
    GameScreen* savedResume = nullptr;
};

extern ReplayScreen replayScreen;

// Readies the play screen to play the replay on its level (already loaded as the current
// one): the screen as a level load leaves it, recording nothing and showing no ghost, and the
// pigs and random numbers as the replay starts.
void replay_ready_play(const Replay& replay);

// s of game time without input on the title before a demo starts: 30, or GRUBBO_ATTRACT_SECONDS.
float attract_idle_seconds();
// Called by the title menu every frame with whether the frame had any input: after
// attract_idle_seconds without any, plays the next demo (each level's best replay in the
// player's folder where one fits, else the demo shipped for it). True when a demo started.
bool attract_update(float dt, bool input);
// True when the frame's keys or the joystick show input (the screenshot key does not count).
bool attract_input(const std::vector<int>* keys);

// The play screen: the level sequence of a game, one frame of play, the camera and the HUD.
#pragma once

#include <string>

#include "GameContent.h" // LEVEL_COUNT, made from cmake/GrubboContent.cmake
#include "characters/Ghost.h"
#include "characters/Pig.h"
#include "characters/Replay.h"
#include "screens/Screen.h"

constexpr int AREA_COUNT = 3;                // hen house, horse pastures, apple orchard
constexpr int FINAL_LEVEL = LEVEL_COUNT - 1; // the farmhouse

class Game : public GameScreen {
  public:
    int currentLevel = 0;
    bool completed[AREA_COUNT];
    int camX = 0, camY = 0;
    float playTime = 0; // seconds since the level was loaded or restarted
    int foodEaten = 0;  // food items eaten in the level so far

    // Every level played is recorded from its first frame; the run is kept (replays_keep)
    // when it ends: at the level's end, a catch, or when another level starts over it.
    Replay recording;
    bool recordingDue = false; // the level was loaded; the recording starts with its first frame
    bool recordingOn = false;  // frames are being recorded
    Ghost ghost;               // the level's best run, when there is one and the ghost is on

    Game();

    // Reloads currentLevel, resets both pigs and the clock. A refused level file (reported by
    // the loader) changes nothing and gives false.
    bool Restart();
    void NewGame(); // a fresh game: no area done, score 0; currentLevel is left for the area choice
    // Lowest open area, else the final level behind the cutscene. When that level's file is
    // refused, nothing is marked done and the menu is shown.
    void NextLevel();
    bool Update(float dt) override;
    // One frame of play, as the frame loop runs it and as a replay plays it again: the clock,
    // then (unless the frame left for the menu) the pig with the frame's input, the chaser,
    // the food and the camera; the ghost follows the clock. Switches no screen.
    PigOutcome Play(const ReplayFrame& frame);
    // Ends the recording with that end and keeps it; nothing when no frame was recorded.
    void EndRecording(int32_t end);
    void Draw(BITMAP* bmp) override;
    void DrawChaserLocator();
    void StartRecording();
    void StartGhost(); // the ghost of the level's best run, unless the setting turns it off
    void DrawHud();    // time, score and carried food, in black on a light halo
};

extern Game game;

// Moves the camera so the pig stays inside the middle box of the screen (a quarter to three
// quarters across, a third to two thirds down). Horizontally it stays within the level.
void camera_follow(int& camX, int& camY, float x, float y, int screenW, int screenH,
                   int levelWidth);
// The HUD clock, "m:ss.hh".
std::string hud_time(float seconds);
// How far the chaser arrow is stretched for a distance in px: 0.5 up to 1000 px, 3 from 6000.
float locator_stretch(float distance);

#include "screens/Game.h"

#include <alleggl.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "characters/Pig.h"
#include "render/GlyphHalo.h"
#include "render/Text.h"
#include "platform/Settings.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Input.h"
#include "screens/Menu.h"
#include "screens/Replays.h"
#include "render/DisplaySetup.h"
#include "world/BinaryIO.h"
#include "world/Level.h"
#include "world/Random.h"

Game::Game() {
    for (bool& c : completed)
        c = false;
}

bool Game::Restart() {
    puts("Loading level...");
    if (!level || !level->Load(level_file_name(currentLevel).c_str()))
        return false;
    EndRecording(REPLAY_UNFINISHED); // a run left for another one is still the last run
    camX = 0;
    camY = 0;
    player.Restart();
    chaser.Restart();
    playTime = 0;
    foodEaten = 0;
    recordingDue = true;
    StartGhost();
    return true;
}

void Game::StartGhost() {
    ghost.Stop();
    if (!ghost_enabled || !settings.ghost)
        return;
    Replay best;
    std::string why;
    if (replays_load(replays_best_path(currentLevel), best, why) &&
        best.outcome.end == REPLAY_COMPLETE)
        ghost.Start(best);
}

void Game::EndRecording(int32_t end) {
    if (!recordingOn)
        return;
    recordingOn = false;
    if (recording.frames.empty())
        return;
    recording.outcome = replay_outcome_now(end, playTime, foodEaten);
    printf("Run recorded: level%02d.map %s\n", int(recording.level),
           replay_describe(recording.outcome).c_str());
    replays_keep(recording);
}

void Game::NewGame() {
    Restart(); // the area choice that follows loads the level played, or turns back to the menu
    for (bool& c : completed)
        c = false;
    playTime = 0;
    player.Restart();
    player.score = 0;
    player.levelStartScore = 0;
}

void Game::NextLevel() {
    const int finished = currentLevel;
    bool wasDone[AREA_COUNT];
    std::copy(completed, completed + AREA_COUNT, wasDone);
    if (currentLevel >= 0 && currentLevel < AREA_COUNT)
        completed[currentLevel] = true;
    const bool* open = std::find(completed, completed + AREA_COUNT, false);
    // The cutscene plays the script it has reached: the confrontation, or the ending.
    GameScreen* next = &cutscene;
    if (open != completed + AREA_COUNT)
        next = &game;
    currentLevel = next == &game ? int(open - completed) : FINAL_LEVEL;
    if (!Restart()) {
        // Nothing is played from a refused file: the game stays where the level ended, and
        // "Resume Game" comes back to the level-complete screen, which tries again.
        currentLevel = finished;
        std::copy(wasDone, wasDone + AREA_COUNT, completed);
        menu_interrupt(&endoflevel);
        return;
    }
    screen_switch(next);
}

// A level file can put the ground anywhere in the int range, and the pig stands on it: the
// sums are made in 64 bits and the camera stops at the ends of the int range instead of
// wrapping round.
static int saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

void camera_follow(int& camX, int& camY, float x, float y, int screenW, int screenH,
                   int levelWidth) {
    const int64_t mx = screenW / 4;
    const int64_t my = screenH / 3;
    const int64_t px = float_to_int32(x), py = float_to_int32(y);
    if (camX > x - float(mx)) {
        camX = saturate(std::max<int64_t>(px - mx, 0));
    } else if (camX < x - float(3 * mx)) {
        // A level narrower than the screen keeps the camera at its left edge: there is no
        // terrain left of column 0 to show.
        camX = saturate(std::min<int64_t>(px - 3 * mx, std::max<int64_t>(levelWidth - screenW, 0)));
    }
    if (camY > y - float(my)) {
        camY = saturate(py - my);
    } else if (py - 2 * my > camY) {
        camY = saturate(py - 2 * my);
    }
}

void Game::StartRecording() {
    recordingDue = false;
    recordingOn = false;
    uint64_t hash = 0;
    // A level file that cannot be read again is played, but not recorded: its replay could
    // not name the file it belongs to.
    if (!replays_level_hash(currentLevel, hash))
        return;
    replay_begin(recording, currentLevel, hash, random_fresh_seed());
    recordingOn = true;
    printf("Recording the run of level%02d.map\n", currentLevel);
}

// The points scored in this level. The score saturates at the ends of the int range, so the
// difference is made in 64 bits and saturates too.
static int level_points(const Pig& pig) {
    return saturate(int64_t(pig.score) - pig.levelStartScore);
}

bool Game::Update(float dt) {
    if (recordingDue)
        StartRecording();
    ReplayFrame frame;
    frame.dt = dt;
    frame.interrupted = screen_keys_contain(keys, KEY_ESC);
    if (!frame.interrupted)
        frame.input = input_read_pig();
    // A run longer than a replay may hold is played on, unrecorded.
    if (recordingOn && recording.frames.size() >= size_t(REPLAY_MAX_FRAMES))
        recordingOn = false;
    if (recordingOn)
        recording.frames.push_back(frame);
    const PigOutcome outcome = Play(frame);
    if (frame.interrupted) {
        menu_interrupt(&game);
        return true;
    }
    if (outcome == PigOutcome::LevelComplete) {
        EndRecording(REPLAY_COMPLETE);
        endoflevel.LevelFinished(currentLevel, playTime, level_points(player));
        return true;
    }
    if (outcome == PigOutcome::Caught) {
        EndRecording(REPLAY_CAUGHT);
        cutscene.GameOver();
        return true;
    }
    return false;
}

PigOutcome Game::Play(const ReplayFrame& frame) {
    playTime += frame.dt;
    ghost.Follow(playTime);
    if (frame.interrupted)
        return PigOutcome::Running;
    if (player.UpdatePig(frame.dt, frame.input) == PigOutcome::LevelComplete)
        return PigOutcome::LevelComplete;
    if (chaser.UpdateChaser(frame.dt, player, playTime) == PigOutcome::Caught)
        return PigOutcome::Caught;
    if (level) {
        const FoodEaten eaten = level->UpdateFood(frame.dt, player.x, player.y);
        for (int n : eaten.count)
            foodEaten += n;
        player.Eat(eaten);
        camera_follow(camX, camY, player.x, player.y, SCREEN_W, SCREEN_H,
                      int(level->heights.size()) * COLUMN_WIDTH);
    }
    return PigOutcome::Running;
}

std::string hud_time(float seconds) {
    // Rounded once to hundredths so 59.996 s reads "1:00.00", never "0:59.100".
    const long cs = std::max(0L, std::lround(double(seconds) * 100.0));
    char text[32];
    snprintf(text, sizeof text, "%ld:%02ld.%02ld", cs / 6000, cs / 100 % 60, cs % 100);
    return text;
}

float locator_stretch(float distance) {
    return std::clamp(distance * 0.0005f, 0.5f, 3.0f);
}

void Game::Draw(BITMAP* bmp) {
    if (level)
        level->Draw(bmp, camX, camY);
    ghost.Draw(camX, camY);
    // Grubbo over the henchpig: when the two overlap, the player's own pig stays whole.
    chaser.Draw(bmp, camX, camY, HENCHPIG_TINT);
    player.Draw(bmp, camX, camY);
    glDisable(GL_TEXTURE_2D);
    DrawChaserLocator();
    DrawHud();
}

// Drawn every frame of play, on a light halo that keeps the black text readable over dark soil
// as well as over sky and clouds: the halos of every string first, as one draw, then the text,
// as another.
void Game::DrawHud() {
    const GlyphQuadsHold together;
    for (const bool halos : {true, false}) {
        text_halo_pass(halos);
        text_color(0, 0, 0);
        text_print_batched(fMenu, 24, 24, 0, "%s", hud_time(playTime).c_str());
        text_print_batched(fMenu, 24, 48, 0, "Score: %d", player.score);
        struct Row {
            const char* label;
            int kind;
        };
        static const Row rows[] = {{"Apples:", 0}, {"Bananas:", 1}, {"Carrots:", 3}, {"Eggs:", 2}};
        int y = 24;
        for (const Row& row : rows) {
            text_print_right_batched(fMenu, SCREEN_W - 72, y, "%s", row.label);
            text_print_right_batched(fMenu, SCREEN_W - 24, y, "%d", player.carried[row.kind]);
            y += 24;
        }
    }
}

void Game::DrawChaserLocator() {
    if (chaser.IsOnScreen(camX, camY))
        return;
    glPushMatrix();
    glTranslatef(SCREEN_W / 2, SCREEN_H / 5, 0);
    const float dx = player.x - chaser.x;
    const float dy = player.y - chaser.y;
    // Direction from the chaser to the pig; the head sits on -x, so it points at the chaser.
    glRotatef(float(std::atan2(dy, dx) * 180.0 / 3.141592653589793), 0, 0, 1);
    glScalef(locator_stretch(std::sqrt(dx * dx + dy * dy)), 1, 1);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-16, -8);
    glVertex2f(-16, 8);
    glVertex2f(16, 8);
    glVertex2f(16, -8);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex2f(-14, -12);
    glVertex2f(-14, 12);
    glVertex2f(-32, 0);
    glEnd();
    glPopMatrix();
}

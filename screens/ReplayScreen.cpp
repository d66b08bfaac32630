/*
 * Plays a recorded run through the global play state and puts the player's state back afterwards.
 * Start copies the globals aside and points them at the replay; each Update then hands recorded
 * frames to game.Play through Step until the run is over, and holds the end picture for a moment.
 * Finish restores the copies and has to run before another screen takes over. The second half
 * times the idle title and picks demos in turn, sharing the idle clock with Update.
 */
#include "screens/ReplayScreen.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "platform/Joystick.h"
#include "render/DisplaySetup.h"
#include "render/Text.h"
#include "screens/Menu.h"
#include "screens/Replays.h"
#include "world/Level.h"

namespace {

constexpr float END_SECONDS = 3;   // s the end of a replay stays on screen
constexpr float ATTRACT_IDLE = 30; // s on the title without input before a demo plays
constexpr int DEMO_LEVELS = 4;

float idle = 0;   // s of title time without input
int nextDemo = 0; // the level whose demo plays next

} // namespace

bool ReplayScreen::Start(const Replay& replay, const std::string& label, bool isDemo,
                         std::string& why) {
    // The level is loaded into a local pointer, so the early return leaves own and the globals as
    // they were.
    auto lv = std::make_unique<Level>();
    const std::string file = level_file_name(int(replay.level));
    if (!lv->Load(file.c_str())) {
        why = file + " cannot be loaded";
        return false;
    }
    own = std::move(lv);
    // These copies must be taken before level is repointed and replay_ready_play overwrites the
    // play state. Finish restores the same list, so a global added here needs its line there too.
    // Start must not run while playing is true, or the copies would hold the replay's state.
    savedLevel = level;
    savedGame = game;
    savedPlayer = player;
    savedChaser = chaser;
    savedLoss = Pig::lossTime;
    savedRandom = play_random;
    savedResume = resumeScreen;

    level = own.get();
    playing = true;
    run = replay;
    name = label;
    demo = isDemo;
    next = 0;
    owed = 0;
    ended = false;
    endShown = 0;
    end = REPLAY_UNFINISHED;
    replay_ready_play(replay);
    printf("%s started: %s\n", demo ? "Demo" : "Replay", name.c_str());
    screen_switch(this);
    return true;
}

void replay_ready_play(const Replay& replay) {
    // The play screen as a level load leaves it, recording nothing and showing no ghost.
    game.currentLevel = replay.level;
    game.camX = game.camY = 0;
    // Step compares both counters with the recorded outcome at the end, so they have to start from
    // zero.
    game.playTime = 0;
    game.foodEaten = 0;
    game.recordingDue = game.recordingOn = false;
    game.ghost.Stop();
    replay_setup(replay);
}

void ReplayScreen::Finish() {
    // Abandon may come when nothing was put aside; without this check the null savedLevel would
    // land in level.
    if (!playing)
        return;
    playing = false;
    level = savedLevel;
    game = savedGame;
    player = savedPlayer;
    chaser = savedChaser;
    Pig::lossTime = savedLoss;
    play_random = savedRandom;
    resumeScreen = savedResume;
    // Freed last, once level no longer points at it.
    own.reset();
}

void ReplayScreen::Step(float dt) {
    owed += dt;
    // Recorded frames keep their own lengths, whatever the display's rate. With frames of 0.02 s,
    // a dt of 0.05 plays two and leaves 0.01 owed for the next call.
    while (next < run.frames.size() && run.frames[next].dt <= owed) {
        owed -= run.frames[next].dt;
        const PigOutcome o = game.Play(run.frames[next++]);
        if (o != PigOutcome::Running) {
            end = o == PigOutcome::LevelComplete ? REPLAY_COMPLETE : REPLAY_CAUGHT;
            break;
        }
    }
    // A replay without frames passes here on its first step and ends as unfinished.
    if (end == REPLAY_UNFINISHED && next < run.frames.size())
        return;
    ended = true;
    const ReplayOutcome now = replay_outcome_now(end, game.playTime, game.foodEaten);
    // An equal outcome is not enough: frames left over mean the run ended sooner than it was
    // recorded.
    const bool same = now == run.outcome && next == run.frames.size();
    printf("%s ended: %s, %s\n", demo ? "Demo" : "Replay", replay_describe(now).c_str(),
           same ? "as recorded"
                : ("NOT as recorded (" + replay_describe(run.outcome) + ")").c_str());
}

void ReplayScreen::Abandon() {
    Finish();
}

bool ReplayScreen::Update(float dt) {
    if (demo && attract_input(keys)) {
        Finish();
        puts("Demo stopped: back to the title.");
        // The title then waits its full idle time before the next demo.
        idle = 0;
        screen_resume(&menu);
        return true;
    }
    // Escape ends a replay from the command line, as the close button does.
    if (!demo && screen_keys_contain(keys, KEY_ESC)) {
        Finish();
        puts("Replay stopped.");
        done = true;
        return true;
    }
    if (!ended) {
        Step(dt);
        return false;
    }
    endShown += dt;
    if (endShown <= END_SECONDS)
        return false;
    Finish();
    idle = 0;
    if (demo) {
        puts("Demo over: back to the title.");
        screen_resume(&menu);
    } else {
        done = true;
    }
    return true;
}

void ReplayScreen::Draw(BITMAP* bmp) {
    game.Draw(bmp);
    // Over the soil at the bottom of the screen as much as over the sky: on a light halo, as
    // the HUD is.
    for (const bool halos : {true, false}) {
        text_halo_pass(halos);
        text_color(0, 0, 0);
        if (ended && end == REPLAY_COMPLETE)
            text_print(fTitle, SCREEN_W / 2, SCREEN_H / 2, 1, "Level Complete!");
        else if (ended && end == REPLAY_CAUGHT)
            text_print(fTitle, SCREEN_W / 2, SCREEN_H / 2, 1, "Caught!");
        if (demo)
            text_print(fMenu, SCREEN_W / 2, SCREEN_H - 48, 1, "Demo - press any key for the title");
        else
            text_print(fMenu, SCREEN_W / 2, SCREEN_H - 48, 1, "Replay of level%02d.map",
                       int(run.level));
    }
}

float attract_idle_seconds() {
    if (const char* text = getenv("GRUBBO_ATTRACT_SECONDS")) {
        char* endp = nullptr;
        const double v = strtod(text, &endp);
        // The whole text must be a number above 0 and up to 3600: "2.5" counts, while "10s", "0"
        // and "nan" fall back to 30.
        if (endp != text && *endp == '\0' && v > 0 && v <= 3600)
            return float(v);
    }
    return ATTRACT_IDLE;
}

bool attract_input(const std::vector<int>* keys) {
    if (keys)
        for (int code : *keys)
            if (code != KEY_F12)
                return true;
    for (int b = 0; num_joysticks > 0 && b < joy[0].num_buttons; b++)
        if (joy[0].button[b].b)
            return true;
    return joystick.Left(false) || joystick.Right(false) || joystick.Up(false) ||
           joystick.Down(false);
}

namespace {

// The level's best run where one fits, else the demo shipped for it.
bool pick_demo(int lv, Replay& out, std::string& name) {
    std::string why;
    name = replays_best_path(lv);
    // A stored best run that loads but did not complete its level is passed over, and the demo is
    // loaded over it in out.
    if (replays_load(name, out, why) && out.outcome.end == REPLAY_COMPLETE)
        return true;
    name = replays_demo_path(lv);
    if (replays_load(name, out, why))
        return true;
    printf("Demo %s not played: %s\n", name.c_str(), why.c_str());
    return false;
}

} // namespace

bool attract_update(float dt, bool input) {
    idle = input ? 0 : idle + dt;
    if (idle < attract_idle_seconds())
        return false;
    // Cleared before the tries, so when no demo can start the full wait begins again instead of a
    // new attempt each frame.
    idle = 0;
    for (int tries = 0; tries < DEMO_LEVELS; tries++) {
        const int lv = nextDemo;
        // Advanced before the attempt, so a demo that fails is not tried again at once; after
        // level 3 comes 0.
        nextDemo = (nextDemo + 1) % DEMO_LEVELS;
        Replay r;
        std::string name, why;
        if (pick_demo(lv, r, name) && replayScreen.Start(r, name, true, why))
            return true;
        // This why is filled by Start alone; pick_demo has printed its own reason already.
        if (!why.empty())
            printf("Demo %s not played: %s\n", name.c_str(), why.c_str());
    }
    return false;
}

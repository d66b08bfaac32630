#include "Bot.h"
#include "Runs.h"

#include <allegro.h>
#include <algorithm>
#include <cmath>
#include <list>

#include "characters/Pig.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"
#include "world/Level.h"
#include "world/Random.h"
#include "screens/Input.h"

namespace {

constexpr float RISE_TO_JUMP = 12; // px the ground ahead must rise above the feet
constexpr float LOOK_MIN = 8;      // px ahead where the look at the ground starts
constexpr float LOOK_TIME = 0.25f; // s of travel the look at the ground covers
constexpr float CHASER_NEAR = 700; // px: closer than this, look ahead for a catch
constexpr int HORIZON = 210;       // frames looked ahead
constexpr int LATEST_JUMP = 48;    // frames: the latest take-off tried
constexpr int JUMP_STEP = 3;       // frames between take-offs tried
constexpr int NEVER = -1;

bool can_take_off() {
    return std::abs(player.y - float(level->HeightUnder(player.x))) < PIG_JUMP_REACH;
}

bool ground_rises_ahead() {
    const float reach = LOOK_MIN + std::max(0.0f, player.vx) * LOOK_TIME;
    for (float d = LOOK_MIN; d <= reach; d += COLUMN_WIDTH)
        if (float(level->HeightUnder(player.x + d)) < player.y - RISE_TO_JUMP)
            return true;
    return false;
}

// One frame of the pigs in the order of the play screen's update, without the food (the
// look-ahead puts back only what the pigs change). 1: level complete, -1: caught, 0: on.
int play_frame() {
    game.playTime += BOT_STEP;
    if (player.UpdatePig(BOT_STEP, input_read_pig()) != PigOutcome::Running)
        return 1;
    if (chaser.UpdateChaser(BOT_STEP, player, game.playTime) != PigOutcome::Running)
        return -1;
    return 0;
}

// Everything a frame of the characters may change, apart from the food.
struct Snapshot {
    Pig pig = player, hunter = chaser;
    Random dice = play_random;
    float playTime = game.playTime;
    std::list<GameScreen*> screens = activeScreens;
    Cutscene scene = cutscene;
    float shown = endoflevel.elapsed;

    void Restore() const {
        player = pig;
        chaser = hunter;
        play_random = dice;
        game.playTime = playTime;
        activeScreens = screens;
        cutscene = scene;
        endoflevel.elapsed = shown;
    }
};

// A way to play the next frames: take off at frame first (or NEVER), then again `again`
// frames after touching down (or NEVER).
struct Plan {
    int first, again;
};

// Frames until a touch of the chaser when playing the plan; HORIZON when there is none in
// sight. The pig runs empty-handed here, so that any touch shows as a catch and no food is
// lost or thrown; everything the frames changed is put back afterwards.
int frames_to_touch(Plan plan) {
    const Snapshot saved;
    for (int& c : player.carried)
        c = 0;
    int result = HORIZON;
    int landedAt = NEVER;
    bool airborne = false;
    for (int f = 0; f < HORIZON; f++) {
        const bool grounded = can_take_off();
        if (airborne && grounded && landedAt == NEVER)
            landedAt = f;
        const bool jump = f == plan.first ||
                          (plan.again != NEVER && landedAt != NEVER && f == landedAt + plan.again);
        key[KEY_SPACE] = jump && grounded;
        const int outcome = play_frame();
        if (key[KEY_SPACE] && !airborne)
            airborne = true;
        if (outcome != 0) {
            result = outcome > 0 ? HORIZON : f;
            break;
        }
    }
    key[KEY_SPACE] = 0;
    saved.Restore();
    return result;
}

// With the chaser near, jump now exactly when that keeps it off longer than any later
// take-off or none; with the chaser away, or no touch in sight either way, jump where the
// ground ahead rises.
bool want_jump() {
    if (!can_take_off())
        return false;
    if (std::abs(chaser.x - player.x) > CHASER_NEAR || game.playTime < CHASER_HOLD_TIME)
        return ground_rises_ahead();
    static const int agains[] = {NEVER, 0, 6, 12, 24};
    int now = 0, later = frames_to_touch({NEVER, NEVER});
    for (int again : agains) {
        now = std::max(now, frames_to_touch({0, again}));
        for (int k = JUMP_STEP; k <= LATEST_JUMP && later < HORIZON; k += JUMP_STEP)
            later = std::max(later, frames_to_touch({k, again}));
        if (now == HORIZON && later == HORIZON)
            break;
    }
    // No touch in sight whatever the pig does: run the ground as when the chaser is away.
    if (now == HORIZON && later == HORIZON)
        return ground_rises_ahead();
    return now > later;
}

// Plays the level from its start with the jump key held in the frames jump() asks for.
// With record, the run is recorded into it as the game records a level played.
BotRun play_with(float maxTime, bool (*jump)(), Replay* record) {
    BotRun run;
    if (!level || level->heights.empty())
        return run;

    const int startScore = bot_start_run();
    if (record)
        replay_begin(*record, record->level, record->levelHash, record->seed);
    int32_t end = REPLAY_UNFINISHED;
    bool touching = false;
    // The frames played go through the play screen's own frame, as a recorded run does.
    while (game.playTime < maxTime) {
        key[KEY_SPACE] = jump() ? 1 : 0;
        ReplayFrame frame;
        frame.dt = BOT_STEP;
        frame.input = input_read_pig();
        if (record)
            record->frames.push_back(frame);
        const PigOutcome outcome = game.Play(frame);
        const bool touchesNow =
            outcome == PigOutcome::Caught || chaser.Touches(player, game.playTime);
        run.touches += touchesNow && !touching;
        touching = touchesNow;
        if (outcome != PigOutcome::Running) {
            run.finished = outcome == PigOutcome::LevelComplete;
            run.caught = outcome == PigOutcome::Caught;
            end = run.finished ? REPLAY_COMPLETE : REPLAY_CAUGHT;
            break;
        }
    }
    // Every item eaten was carried, and the chaser took the rest.
    run.collected = game.foodEaten;
    run.lost = game.foodEaten - bot_carried();
    if (record)
        record->outcome = replay_outcome_now(end, game.playTime, game.foodEaten);
    bot_end_run(&run, startScore);
    return run;
}

} // namespace

BotRun bot_play(float maxTime, Replay* record) {
    return play_with(maxTime, want_jump, record);
}

BotRun bot_hold_right(float maxTime) {
    return play_with(
        maxTime, [] { return false; }, nullptr);
}

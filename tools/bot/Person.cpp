// The bot that plays like a person: it acts on what a frame showed, a reaction time later.
#include "Bot.h"
#include "Runs.h"

#include <allegro.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "characters/Pig.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"
#include "world/Level.h"
#include "world/Random.h"
#include "screens/Input.h"

namespace {

constexpr float RISE_FROM = 16;     // px ahead of the feet where the look at the ground starts
constexpr float RISE_LOOK_MIN = 64; // px ahead looked at even when standing

// What one frame showed of the play: the camera, the pig, and the chaser if it was in view.
struct Sight {
    float time = 0;
    int camX = 0, camY = 0;
    float pigX = 0, pigY = 0;
    bool pigOnGround = false;
    bool chaserInView = false;
    float chaserX = 0, chaserY = 0;
};

Sight look(const PersonRules& r) {
    Sight s;
    s.time = game.playTime;
    s.camX = game.camX;
    s.camY = game.camY;
    s.pigX = player.x;
    s.pigY = player.y;
    s.pigOnGround = std::fabs(player.y - float(level->HeightUnder(player.x))) < PIG_JUMP_REACH;
    s.chaserInView = s.camX < chaser.x && chaser.x < float(s.camX + r.screenW) &&
                     s.camY < chaser.y && chaser.y < float(s.camY + r.screenH);
    if (s.chaserInView) {
        s.chaserX = chaser.x;
        s.chaserY = chaser.y;
    }
    return s;
}

// A steep rise in the ground ahead of the pig, in view, within riseLook s of its run.
bool sees_rise(const Sight& now, float speed, const PersonRules& r) {
    const float reach = std::max(RISE_LOOK_MIN, speed * r.riseLook);
    const float edge = float(now.camX + r.screenW);
    for (float d = RISE_FROM; d <= reach && now.pigX + d < edge; d += COLUMN_WIDTH) {
        const float rise = now.pigY - float(level->HeightUnder(now.pigX + d));
        if (rise > std::max(r.riseMin, r.riseSteep * d))
            return true;
    }
    return false;
}

// The chaser in view, at about the pig's height, and about to touch: closing in fast enough
// to reach the pig within chaserSoon s, or all but touching already.
bool sees_chaser_close(const Sight& now, const Sight& before, const PersonRules& r) {
    if (!now.chaserInView || std::fabs(now.chaserY - now.pigY) > r.chaserLevel)
        return false;
    const float gap = std::fabs(now.chaserX - now.pigX);
    if (gap < r.chaserTouching)
        return true;
    if (!before.chaserInView || gap > r.chaserNear)
        return false;
    const float closing =
        (std::fabs(before.chaserX - before.pigX) - gap) / (now.time - before.time);
    return closing > 0 && gap < closing * r.chaserSoon;
}

// Whether the person, having seen these two frames, taps jump. Only a pig seen standing is
// sent up: a tap in the air does nothing.
bool wants_jump(const Sight& now, const Sight& before, const PersonRules& r) {
    if (!now.pigOnGround || now.time <= before.time)
        return false;
    const float speed = (now.pigX - before.pigX) / (now.time - before.time);
    return sees_rise(now, speed, r) || sees_chaser_close(now, before, r);
}

} // namespace

BotRun person_play(uint32_t seed, const PersonRules& rules, float maxTime) {
    BotRun run;
    if (!level || level->heights.empty())
        return run;

    std::mt19937 frames(seed);
    play_random.Seed(seed);
    Pig::lossTime = 0; // so that a seed's run does not depend on the runs before it
    const int startScore = bot_start_run();
    game.camX = game.camY = 0;
    const int width = int(level->heights.size()) * COLUMN_WIDTH;
    Sight before = look(rules);
    float pressDown = -1, pressUp = -1; // the tap on its way or under the finger
    bool touching = false;
    while (game.playTime < maxTime) {
        const float u = float(frames() / 4294967296.0);
        const float dt = rules.minFrame + u * (rules.maxFrame - rules.minFrame);

        // The frame reads the keys as they are when it runs, at its own time.
        game.playTime += dt;
        key[KEY_SPACE] = game.playTime >= pressDown && game.playTime < pressUp;
        if (key[KEY_SPACE] &&
            std::fabs(player.y - float(level->HeightUnder(player.x))) < PIG_JUMP_REACH) {
            // The step takes off from where the pig stands.
            if (run.jumps++ == 0)
                run.firstJumpX = player.x;
        }
        if (player.UpdatePig(dt, input_read_pig()) != PigOutcome::Running) {
            run.finished = true;
            break;
        }
        const int beforeContact = bot_carried();
        const bool caught = chaser.UpdateChaser(dt, player, game.playTime) != PigOutcome::Running;
        const bool touchesNow = caught || chaser.Touches(player, game.playTime);
        run.touches += touchesNow && !touching;
        touching = touchesNow;
        if (caught) {
            run.caught = true;
            break;
        }
        const int afterContact = bot_carried();
        run.lost += beforeContact - afterContact;
        player.Eat(level->UpdateFood(dt, player.x, player.y));
        run.collected += bot_carried() - afterContact;
        camera_follow(game.camX, game.camY, player.x, player.y, rules.screenW, rules.screenH,
                      width);

        const Sight now = look(rules);
        if (now.chaserInView)
            run.chaserInView += dt;
        if (now.time >= pressUp && wants_jump(now, before, rules)) {
            pressDown = now.time + rules.reaction;
            pressUp = pressDown + rules.press;
        }
        before = now;
    }
    bot_end_run(&run, startScore);
    return run;
}

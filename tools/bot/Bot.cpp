#include "Bot.h"

#include <allegro.h>
#include <algorithm>

#include "characters/Player.h"
#include "screens/Game.h"
#include "world/Level.h"

namespace {

constexpr float RISE_TO_JUMP = 12;   // px the ground ahead must rise above the feet
constexpr float LOOK_MIN = 8;        // px ahead where the look starts
constexpr float LOOK_TIME = 0.25f;   // s of travel the look covers
constexpr float CHASER_CLOSE = 160;  // px behind the pig

int carried_total() {
    return player.carried[0] + player.carried[1] + player.carried[2] + player.carried[3];
}

int height_under(float x) {
    const int n = int(level->heights.size());
    int c = x < 0 ? 0 : int(x) / COLUMN_WIDTH;
    c = std::clamp(c, 0, n - 1);
    return level->heights[size_t(c)];
}

bool ground_rises_ahead() {
    const float reach = LOOK_MIN + std::max(0.0f, player.vx) * LOOK_TIME;
    for (float d = LOOK_MIN; d <= reach; d += COLUMN_WIDTH)
        if (float(height_under(player.x + d)) < player.y - RISE_TO_JUMP)
            return true;
    return false;
}

bool chaser_close() {
    const float behind = player.x - farmer.x;
    return game.playTime > 3 && behind > -16 && behind < CHASER_CLOSE &&
           std::abs(player.y - farmer.y) < CHASER_CLOSE;
}

} // namespace

BotRun bot_play(float maxTime) {
    BotRun run;
    if (!level || level->heights.empty())
        return run;

    player.Restart();
    farmer.Restart();
    game.playTime = 0;
    const int startScore = player.score;

    key[KEY_LEFT] = 0;
    key[KEY_RIGHT] = 1;
    while (game.playTime < maxTime) {
        key[KEY_SPACE] = (ground_rises_ahead() || chaser_close()) ? 1 : 0;

        // The order of the play screen's update.
        game.playTime += BOT_STEP;
        if (player.UpdatePig(BOT_STEP)) {
            run.finished = true;
            break;
        }
        const int beforeContact = carried_total();
        if (farmer.UpdateAI(BOT_STEP)) {
            run.caught = true;
            break;
        }
        const int afterContact = carried_total();
        run.lost += beforeContact - afterContact;
        level->UpdateApples(BOT_STEP);
        run.collected += carried_total() - afterContact;
    }
    key[KEY_RIGHT] = 0;
    key[KEY_SPACE] = 0;

    run.time = game.playTime;
    run.score = player.score - startScore;
    return run;
}

/*
 * Brackets a run of the global level: the score bot_start_run returns goes back into bot_end_run,
 * so a run's points are a difference, not the pig's total.
 */
#include "Runs.h"

#include <allegro.h>

#include "characters/Pig.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"

int bot_carried() {
    return player.carried[0] + player.carried[1] + player.carried[2] + player.carried[3];
}

int bot_start_run() {
    player.Restart();
    chaser.Restart();
    game.playTime = 0;
    game.foodEaten = 0;
    key[KEY_LEFT] = 0;
    key[KEY_RIGHT] = 1;
    return player.score;
}

void bot_end_run(BotRun* run, int startScore) {
    key[KEY_RIGHT] = 0;
    key[KEY_SPACE] = 0;
    run->time = game.playTime;
    run->x = player.x;
    run->score = player.score - startScore;
}

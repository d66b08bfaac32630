// How both bots start and end a run of the global level, so their runs compare.
#pragma once

#include "Bot.h"

// The food items the pig carries.
int bot_carried();
// Restarts both characters and the level clock and holds right alone; returns the score the
// run starts from.
int bot_start_run();
// Releases the keys and fills in the run's play time, the pig's place and the points gained
// since startScore.
void bot_end_run(BotRun* run, int startScore);

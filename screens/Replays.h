// Where replays live: each level's best run and the last run played, in the player's folder,
// and the demos shipped with the game (one per level, in the data folder's "demos/").
#pragma once

#include <string>

#include "characters/Replay.h"

// "best-level00.replay", "last.replay" in the player's folder; "demos/level00.replay" in the
// data folder (the working folder).
std::string replays_best_path(int level);
std::string replays_last_path();
std::string replays_demo_path(int level);

// The hash of "level%02d.map" as the game reads it; false when the file cannot be read.
bool replays_level_hash(int level, uint64_t& hash);
// Reads a replay that fits this game's level file and play. False with the reason when it
// cannot be read or does not fit.
bool replays_load(const std::string& path, Replay& out, std::string& why);

// Keeps a run that ended: always as the last replay, and as the level's best replay when it
// reached the end faster than the best one kept (or none fits). A replay that cannot be saved
// is told in one line on standard output.
void replays_keep(const Replay& run);

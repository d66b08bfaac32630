// A replay: one level played, kept so that it can be played again exactly. It holds what play
// needs to run the same way (the seed of the game's random numbers, what the level started
// from, each frame's time step and the pig's input) and how the run ended, so a playback can
// say whether it ended the same.
//
// The file is little-endian 32-bit fields written one by one: a header naming the level file
// (a hash of its bytes) and the play build (replay_play_build), the start, the outcome, the
// frames, and a check value over everything before it. A file of another level, another play
// build, damaged or cut short is refused with one line saying why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "characters/Pig.h"

constexpr const char* REPLAY_EXTENSION = ".replay";
// Frames a replay may hold: an hour of play at 280 frames a second. A run longer than that is
// not kept, and a file that claims more is refused before anything is allocated.
constexpr int32_t REPLAY_MAX_FRAMES = 1000000;

enum ReplayEnd : int32_t {
    REPLAY_UNFINISHED = 0, // left for the menu's New Game or the end of the program
    REPLAY_COMPLETE = 1,   // the pig reached the end of the level
    REPLAY_CAUGHT = 2,     // caught empty-handed
};

// One frame of play: its time step, the pig's input (the held keys and pad after the key and
// pad mapping), and whether the frame left for the menu (then only the level clock ran).
struct ReplayFrame {
    float dt = 0; // s, as the frame loop handed it to the play screen
    PigInput input;
    bool interrupted = false;
};

struct ReplayOutcome {
    int32_t end = REPLAY_UNFINISHED;
    float time = 0;     // level clock when the run ended (s)
    float x = 0, y = 0; // the pig's foot point then
    int32_t score = 0;  // the pig's score then (the whole game's)
    int32_t eaten = 0;  // food items eaten in the level
};

bool operator==(const ReplayOutcome& a, const ReplayOutcome& b);

struct Replay {
    uint32_t play = 0;      // replay_play_build() of the recording game
    int32_t level = 0;      // level number, as in "level%02d.map"
    uint64_t levelHash = 0; // replay_level_hash of that file
    uint32_t seed = 0;      // play_random's seed at the first frame
    int32_t startScore = 0; // the pig's score at the first frame
    float lossTime = 0;     // Pig::lossTime at the first frame (it carries over between levels)
    float pigAnim = 0, chaserAnim = 0; // animation positions, so the pictures match too
    ReplayOutcome outcome;
    std::vector<ReplayFrame> frames;
};

// Identifies how this build plays: a version that a change to play must raise, mixed with
// every tuning constant of the pigs and the food.
uint32_t replay_play_build();
// A 64-bit hash of a file's bytes; false when it cannot be read.
bool replay_level_hash(const char* path, uint64_t& hash);

// The file's bytes, and back. Parsing checks every field; false with the reason otherwise.
std::vector<unsigned char> replay_bytes(const Replay& replay);
// The check value the file ends with, over the bytes before it (the fuzzer and the tests mend
// it to reach the checks behind it).
uint32_t replay_check_value(const unsigned char* bytes, size_t size);
bool replay_parse(const unsigned char* bytes, size_t size, Replay& out, std::string& why);

// Reads and parses a file; false with the reason (already naming the problem, not the file).
bool replay_read(const char* path, Replay& out, std::string& why);
// Writes through a temporary file and a rename; false with the reason.
bool replay_write(const char* path, const Replay& replay, std::string& why);
// True when the replay was recorded on this level file by a game that plays as this one.
bool replay_fits(const Replay& replay, uint64_t levelHash, std::string& why);

// Starts recording: seeds play_random with seed and takes the start from the two pigs as
// they are now. Called by the play screen on a level's first frame.
void replay_begin(Replay& replay, int level, uint64_t levelHash, uint32_t seed);
// Puts the pigs and play_random where the replay starts (the level must be loaded already).
void replay_setup(const Replay& replay);
// The pig's state now as an outcome.
ReplayOutcome replay_outcome_now(int32_t end, float levelTime, int32_t eaten);

// "level complete at 20.1333 s, x 4321.50 y 512.00, score 1230, food eaten 12"
std::string replay_describe(const ReplayOutcome& outcome);

// Media datafiles shaped like the game's, sound and damaged, made with our own datafile
// writer: the table that the datafile check test and the end-to-end test both run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Media.h"

// One object of a fixture; raw objects are written exactly as given.
struct FixtureObject {
    std::string name;
    bool sample = false;
    int w = 0, h = 0; // bitmaps: size in px; samples: w is the length in samples
    bool raw = false;
    std::string type; // raw: the 4-character type
    uint32_t size = 0, stored = 0;
    std::vector<uint8_t> payload;
};

// Every object of the manifest in its order, small: food 6 x 5, portraits 64 x 64, pig frames
// 8 x 6, scenery 4 x 4, sounds of 16 samples.
std::vector<FixtureObject> fixture_objects(const std::vector<MediaEntry>& manifest);
std::vector<uint8_t> fixture_bytes(const std::vector<FixtureObject>& objects);

// Payloads for raw objects: a bitmap header and a sample header followed by `bytes` bytes.
std::vector<uint8_t> raw_bitmap(int bits, int w, int h, size_t bytes);
std::vector<uint8_t> raw_sample(int bits, int rate, uint32_t length, size_t bytes);

enum class Verdict {
    SOUND,          // loads and holds what the game reads
    DAMAGED,        // refused before Allegro reads it
    WRONG_CONTENTS, // loads, but is refused for what it holds
};

struct DatafileCase {
    std::string name; // one word, for file names and the end-to-end list
    Verdict verdict;
    std::string why; // a piece of the reason given; empty for a sound file
    std::vector<uint8_t> bytes;
};

// The whole table, built from the manifest.
std::vector<DatafileCase> datafile_cases(const std::vector<MediaEntry>& manifest);

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

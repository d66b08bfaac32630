// Our song notation (assets/songs/*.song) and its compilation to Standard MIDI Files.
// The notation is described at the top of assets/songs/README.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SONG_TICKS_PER_BEAT = 480; // MIDI division: ticks per quarter note

struct SongVoice {
    std::string name;
    int channel = 1; // 1-16; 10 is the drum kit
    int program = 0; // General MIDI program, 0-127
    int volume = 100;
    int pan = 64;
    int octave = 4; // where chord patterns place the root
};

struct SongNote {
    int voice;          // index into Song::voices
    long start, length; // ticks
    int key, velocity;
};

struct SongTempo {
    long at; // ticks
    int bpm;
};

struct Song {
    std::string title;
    int beatsPerBar = 4;
    std::vector<SongVoice> voices;
    std::vector<SongTempo> tempos;
    std::vector<SongNote> notes; // ordered by start
    long end = 0;                // ticks: the last note has died away
};

// Compiles the notation. On failure returns false with "line N: what is wrong" in error.
bool song_parse(const std::string& text, Song& out, std::string& error);

// Length in seconds, following the tempo changes.
double song_seconds(const Song& song);

// A format 1 Standard MIDI File: a tempo track, then one track per voice.
std::vector<uint8_t> song_write_smf(const Song& song);

// Turns a timidity patch index into one Allegro's software synthesiser reads: absolute paths,
// 1-based program numbers, the drum kit as a multipatch, and stand-ins for missing programs.
#pragma once

#include <functional>
#include <map>
#include <string>

struct PatchSet {
    std::map<int, std::string> tones; // General MIDI program 0-127 -> absolute .pat path
    std::map<int, std::string> drums; // drum key -> absolute .pat path
};

// Reads the tone bank 0 and drum set 0 of a timidity configuration. Relative names resolve
// against its "dir" lines; entries whose file does not exist are left out. Returns false with
// a message in error when the text holds no usable patch at all.
bool patch_read_timidity(const std::string& text,
                         const std::function<bool(const std::string&)>& exists, PatchSet& out,
                         std::string& error);

// The program that plays in place of a missing one: the closest kin the set has (our songs
// ask for banjo, fiddle and harmonica, which freepats lacks), or -1 for an empty set.
int patch_stand_in(const PatchSet& set, int program);

// The index text: all 128 programs (stand-ins included), then the drums.
std::string patch_write_allegro(const PatchSet& set);

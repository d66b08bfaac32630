// The game's sound effects, synthesised by our own code with a fixed seed (same bytes every build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SfxSample {
    int freq = 22050;           // sample rate in Hz, played at Allegro's normal speed (1000)
    std::vector<uint16_t> data; // mono, unsigned 16-bit, 0x8000 is silence
};

// Names as in assets/media/manifest.txt: SND_APPLE, SND_BANANA, SND_EGG, SND_CARROT,
// SND_JUMP, SND_LOSE. An unknown name gives an empty sample.
SfxSample sfx_synth(const std::string& name);

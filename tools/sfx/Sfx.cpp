// SKELETON
#include "Sfx.h"
SfxSample sfx_synth(const std::string&) { SfxSample s; s.data.assign(2205, 0x8000); return s; }

// The readable text form of a level file: compiled into a Level through its own editing
// operations (Plot, AddFood, AddScenery), and written back from any loaded Level.
// The format is described in assets/levels/README.
#pragma once

#include <iosfwd>
#include <string>

#include "Pictures.h"

class Level;

// Scenery placed on the ground stands this far above the ground line (px), on the tips of the
// grass blades that the terrain draws 12 px high, so the fringe hides only the picture's foot.
// A picture wider than a few columns stands on the lowest ground under the middle half of its
// base, so that on a slope it sinks into the hill rather than floats off it; but never more
// than SCENERY_SINK below the ground at its centre, about what the grass fringe hides, so that
// a step or a cliff under it does not swallow it.
constexpr int SCENERY_LIFT = 10;
constexpr int SCENERY_SINK = 12;

// Replaces out with the level the text describes. False with "name:line: what" in err.
bool leveltext_compile(std::istream& in, const std::string& name, const Manifest& manifest,
                       Level& out, std::string& err);

// Writes the level as text that compiles back into the same file (scenery sorted by x).
void leveltext_dump(const Level& level, const Manifest& manifest, std::ostream& out);

// Height of slope shape at column c between control columns (c0, h0) and (c1, h1).
int leveltext_slope(bool smooth, int c0, int h0, int c1, int h1, int c);

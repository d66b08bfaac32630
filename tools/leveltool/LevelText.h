// The readable text form of a level file: compiled into a Level through its own editing
// operations (Plot, AddFood, AddScenery), and written back from any loaded Level.
// The format is described in assets/levels/README.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Pictures.h"
#include "Standing.h"

class Level;

// Replaces out with the level the text describes. False with "name:line: what" in err. Scenery
// on the ground stands as Standing.h says; each picture moved along or left out for the slope
// under it adds a "name:line: note: what" to notes, when given.
bool leveltext_compile(std::istream& in, const std::string& name, const Manifest& manifest,
                       Level& out, std::string& err, std::vector<std::string>* notes = nullptr);

// Writes the level as text that compiles back into the same file (scenery sorted by x).
void leveltext_dump(const Level& level, const Manifest& manifest, std::ostream& out);

// Height of slope shape at column c between control columns (c0, h0) and (c1, h1).
int leveltext_slope(bool smooth, int c0, int h0, int c1, int h1, int c);

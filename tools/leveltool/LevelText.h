// The readable text form of a level file: compiled into a Level through its own editing
// operations (Plot, AddApple, AddBgItem), and written back from any loaded Level.
// The format is described in assets/levels/README.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

class Level;

// Scenery placed on the ground stands this far above the ground line (px), on the tips of the
// grass blades that the terrain draws 12 px high, so the fringe hides only the picture's foot.
constexpr int SCENERY_LIFT = 10;

// Scenery picture names of the media datafile, read from assets/media/manifest.txt.
struct Manifest {
    std::map<std::string, int> byName; // upper-case NAME -> datafile index
    std::map<int, std::string> byIndex;

    // False with a message in err when the file cannot be read or a line is malformed.
    bool Load(const std::string& path, std::string& err);
};

// Replaces out with the level the text describes. False with "name:line: what" in err.
bool leveltext_compile(std::istream& in, const std::string& name, const Manifest& manifest,
                       Level& out, std::string& err);

// Writes the level as text that compiles back into the same file (scenery sorted by x).
void leveltext_dump(const Level& level, const Manifest& manifest, std::ostream& out);

// Height of slope shape at column c between control columns (c0, h0) and (c1, h1).
int leveltext_slope(bool smooth, int c0, int h0, int c1, int h1, int c);

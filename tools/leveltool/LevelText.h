// The readable text form of a level file: compiled into a Level through its own editing
// operations (Plot, AddFood, AddScenery), and written back from any loaded Level.
// The format is described in assets/levels/README.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class Level;

// Scenery placed on the ground stands this far above the ground line (px), on the tips of the
// grass blades that the terrain draws 12 px high, so the fringe hides only the picture's foot.
// A picture wider than a few columns stands on the lowest ground under the middle half of its
// base, so that on a slope it sinks into the hill rather than floats off it; but never more
// than SCENERY_SINK below the ground at its centre, about what the grass fringe hides, so that
// a step or a cliff under it does not swallow it.
constexpr int SCENERY_LIFT = 10;
constexpr int SCENERY_SINK = 12;

// A scenery picture's size and the pixels it draws (the rest is the mask colour).
struct PictureShape {
    int w = 64, h = 64;
    std::vector<bool> opaque; // w * h, top row first; empty: every pixel is drawn

    bool Opaque(int x, int y) const { return opaque.empty() || opaque[size_t(y) * w + x]; }
};

// Scenery picture names of the media datafile, read from assets/media/manifest.txt, and the
// pictures' shapes, read from the built datafile.
struct Manifest {
    std::map<std::string, int> byName; // upper-case NAME -> datafile index
    std::map<int, std::string> byIndex;
    std::map<int, PictureShape> shapes; // by datafile index; a picture not listed is 64 x 64

    // False with a message in err when the file cannot be read or a line is malformed.
    bool Load(const std::string& path, std::string& err);
    // Reads every bitmap's size and mask from media/grubbo.dat (Allegro must be installed).
    bool LoadPictures(const std::string& datafile, std::string& err);
    const PictureShape& Shape(int picture) const;
};

// The game draws a scenery picture with its top-left corner 32 px left of and 64 px above the
// object's anchor. The text form places a picture by the centre of its bottom row instead, so
// that a picture of any size stands where it is put.
inline int scenery_anchor_x(const PictureShape& s, int centre) {
    return centre - s.w / 2 + 32;
}
inline int scenery_anchor_y(const PictureShape& s, int bottom) {
    return bottom - s.h + 64;
}
inline int scenery_centre(const PictureShape& s, int anchorX) {
    return anchorX + s.w / 2 - 32;
}
inline int scenery_bottom(const PictureShape& s, int anchorY) {
    return anchorY + s.h - 64;
}

// Replaces out with the level the text describes. False with "name:line: what" in err.
bool leveltext_compile(std::istream& in, const std::string& name, const Manifest& manifest,
                       Level& out, std::string& err);

// Writes the level as text that compiles back into the same file (scenery sorted by x).
void leveltext_dump(const Level& level, const Manifest& manifest, std::ostream& out);

// Height of slope shape at column c between control columns (c0, h0) and (c1, h1).
int leveltext_slope(bool smooth, int c0, int h0, int c1, int h1, int c);

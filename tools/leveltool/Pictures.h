// The scenery pictures as the level tool knows them: their names from the media manifest and
// their sizes and masks from the built datafile, and where a picture stands for its anchor.
#pragma once

#include <map>
#include <string>
#include <vector>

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

// The level text's words: names compare in upper case, numbers are whole 32-bit integers.
std::string text_upper(std::string s);
bool text_parse_int(const std::string& s, int& v);

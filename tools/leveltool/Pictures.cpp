/*
 * Fills a Manifest from two sources: Load takes names and indices from a text list, and
 * LoadPictures measures the bitmaps of the built datafile. Both key by datafile index, so an index
 * found through byName can be handed to Shape. Neither clears the maps first.
 */
#include "Pictures.h"

#include <allegro.h>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>

std::string text_upper(std::string s) {
    for (char& ch : s)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool text_parse_int(const std::string& s, int& v) {
    if (s.empty())
        return false;
    std::istringstream is(s);
    long long t;
    // Requiring the end of the string rejects "12abc" and "3.5", where a leading number was read.
    // The wider t lets 2147483648 reach the range check, and v is untouched on failure.
    if (!(is >> t) || !is.eof() || t < INT32_MIN || t > INT32_MAX)
        return false;
    v = int(t);
    return true;
}

bool Manifest::Load(const std::string& path, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot read the picture list " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        std::istringstream is(line);
        std::string index, kind, name;
        if (!(is >> index) || index[0] == '#')
            continue;
        int i;
        if (!text_parse_int(index, i) || !(is >> kind >> name)) {
            err = path + ":" + std::to_string(lineNo) + ": expected index, kind and NAME";
            return false;
        }
        // A repeated name keeps its last index here, while byIndex still gives that name for the
        // earlier one.
        byName[text_upper(name)] = i;
        byIndex[i] = text_upper(name);
    }
    return true;
}

bool Manifest::LoadPictures(const std::string& path, std::string& err) {
    set_color_depth(32); // else every bitmap loads as 8-bit
    DATAFILE* data = load_datafile(path.c_str());
    if (!data) {
        err = "cannot read the pictures of " + path;
        return false;
    }
    // Entries that are not bitmaps still advance i, so keys stay datafile positions.
    for (int i = 0; data[i].type != DAT_END; i++) {
        if (data[i].type != DAT_BITMAP)
            continue;
        BITMAP* b = static_cast<BITMAP*>(data[i].dat);
        PictureShape& s = shapes[i];
        s.w = b->w;
        s.h = b->h;
        s.opaque.assign(size_t(b->w) * size_t(b->h), false);
        const int mask = bitmap_mask_color(b);
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                s.opaque[size_t(y) * size_t(b->w) + size_t(x)] = getpixel(b, x, y) != mask;
    }
    unload_datafile(data);
    return true;
}

const PictureShape& Manifest::Shape(int picture) const {
    // Static, since the returned reference must outlive the call.
    static const PictureShape standard;
    const auto s = shapes.find(picture);
    return s == shapes.end() ? standard : s->second;
}

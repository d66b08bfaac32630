#include "Standing.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "world/Level.h"

namespace {

constexpr int NONE = -1;

// The lowest drawn row of each column of the picture, NONE where a column draws nothing.
std::vector<int> lowest_rows(const PictureShape& s) {
    std::vector<int> lowest(size_t(std::max(s.w, 0)), NONE);
    for (int c = 0; c < s.w; c++)
        for (int r = s.h - 1; r >= 0 && lowest[size_t(c)] == NONE; r--)
            if (s.Opaque(c, r))
                lowest[size_t(c)] = r;
    return lowest;
}

int ground(const Level& lv, int x) {
    return lv.HeightUnder(float(x));
}

// The range of bottoms that keeps every column within SCENERY_SINK below the ground under it
// (hi) and the bottom row within SCENERY_FLOAT above the tips of the blades (lo).
struct Range {
    int lo = INT_MIN, hi = INT_MAX;
};

Range allowed(const Level& lv, const PictureShape& s, const std::vector<int>& lowest, int x) {
    Range r;
    const int left = x - s.w / 2;
    const int bottomRow = *std::max_element(lowest.begin(), lowest.end());
    for (int c = 0; c < s.w; c++) {
        const int row = lowest[size_t(c)];
        if (row == NONE)
            continue;
        const int g = ground(lv, left + c);
        // The row's lower edge lies at bottom - h + row + 1.
        r.hi = std::min(r.hi, g + SCENERY_SINK + s.h - 1 - row);
        if (row == bottomRow)
            r.lo = std::max(r.lo, g - FRINGE_HEIGHT - SCENERY_FLOAT + s.h - 1 - row);
    }
    return r;
}

// The lowest ground under the middle half of the base, within the terrain, lifted.
int preferred(const Level& lv, const PictureShape& s, int x) {
    const int last = int(lv.heights.size()) * COLUMN_WIDTH - 1;
    int g = ground(lv, x);
    for (int gx = std::max(0, x - s.w / 4); gx <= std::min(last, x + s.w / 4); gx += COLUMN_WIDTH)
        g = std::max(g, ground(lv, gx));
    return g - SCENERY_LIFT;
}

bool stand(const Level& lv, const PictureShape& s, const std::vector<int>& lowest, int x,
           int& bottom) {
    if (s.w <= 0 || s.h <= 0 || lowest.empty() ||
        *std::max_element(lowest.begin(), lowest.end()) == NONE) {
        bottom = preferred(lv, s, x); // nothing drawn: nothing to bury
        return true;
    }
    const Range r = allowed(lv, s, lowest, x);
    if (r.lo > r.hi)
        return false;
    bottom = std::clamp(preferred(lv, s, x), r.lo, r.hi);
    return true;
}

} // namespace

bool scenery_stand(const Level& level, const PictureShape& shape, int x, int& bottom) {
    return stand(level, shape, lowest_rows(shape), x, bottom);
}

bool scenery_find_stand(const Level& level, const PictureShape& shape, int wanted, int& x,
                        int& bottom) {
    const std::vector<int> lowest = lowest_rows(shape);
    const int last = int(level.heights.size()) * COLUMN_WIDTH - 1;
    for (int d = 0; d <= SCENERY_SHIFT; d += COLUMN_WIDTH)
        for (int candidate : {wanted + d, wanted - d}) {
            const int left = candidate - shape.w / 2;
            if (left < 0 || left + shape.w - 1 > last)
                continue; // there is no ground beyond the level's ends to stand on
            if (stand(level, shape, lowest, candidate, bottom)) {
                x = candidate;
                return true;
            }
        }
    return false;
}

StandingGap scenery_standing_gap(const Level& level, const PictureShape& shape, int x, int bottom) {
    const std::vector<int> lowest = lowest_rows(shape);
    StandingGap gap{INT_MIN, INT_MIN};
    if (lowest.empty())
        return gap;
    const int bottomRow = *std::max_element(lowest.begin(), lowest.end());
    const int left = x - shape.w / 2, top = bottom - shape.h;
    for (int c = 0; c < shape.w; c++) {
        const int row = lowest[size_t(c)];
        if (row == NONE)
            continue;
        const int g = ground(level, left + c), edge = top + row + 1;
        gap.sink = std::max(gap.sink, edge - g);
        if (row == bottomRow)
            gap.hang = std::max(gap.hang, g - FRINGE_HEIGHT - edge);
    }
    return gap;
}

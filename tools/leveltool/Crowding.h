// How much the scenery index hands the frames of a run beyond what stands in view. A frame asks
// the index for the screen and gets whole leaves, so a leaf that crosses the screen's edge
// brings all its pieces, those off the screen too.
#pragma once

#include <vector>

class Level;
class Object;

// The window's screen, and the most pieces anchored off it that a frame should be handed.
constexpr int CROWDING_VIEW_W = 800, CROWDING_VIEW_H = 600;
constexpr long CROWDING_MOST_BEYOND = 8;

struct Crowding {
    long worst = -1;             // the most pieces anchored off the screen that a frame gets
    long frames = 0;             // how many frames get that many
    std::vector<Object*> beyond; // those pieces, in the first of those frames
    // Less crowded: a smaller worst, or as bad in fewer frames.
    bool operator<(const Crowding& o) const {
        return worst < o.worst || (worst == o.worst && frames < o.frames);
    }
};

// The frames of a run along the ground (the camera every 16 px across, the ground under the
// screen's middle two thirds of the way down), with the index built afresh from the level's
// pieces as the game builds it when it loads the level file, leaving out `without` if given.
Crowding scenery_crowding(const Level& lv, const Object* without = nullptr);

// How much the scenery index hands the frames of a run beyond what stands in view. A frame asks
// the index for the screen and gets whole leaves, so a leaf that crosses the screen's edge
// brings all its pieces, those off the screen too.
#pragma once

#include <functional>
#include <vector>

class Level;
class SceneryPicture;
class SceneryIndex;

// The window's screen, and the most pieces anchored off it that a frame should be handed.
constexpr int CROWDING_VIEW_W = 800, CROWDING_VIEW_H = 600;
constexpr long CROWDING_MOST_BEYOND = 8;

// A piece whose anchor stands on the screen with its top-left corner at (camX, camY).
bool crowding_in_view(const SceneryPicture* o, int camX, int camY);

struct Crowding {
    long views = 0, returned = 0, anchored = 0; // frames, pieces handed out, pieces in view
    long worst = -1;            // the most pieces anchored off the screen that a frame gets
    long frames = 0;            // how many frames get that many
    int worstX = 0, worstY = 0; // the camera of the first of those frames
    std::vector<SceneryPicture*> beyond; // and the pieces off the screen it got
    // Less crowded: a smaller worst, or as bad in fewer frames.
    bool operator<(const Crowding& o) const {
        return worst < o.worst || (worst == o.worst && frames < o.frames);
    }
};

// The frames of a run along the ground (the camera every 16 px across, the ground under the
// screen's middle two thirds of the way down), each asking `index` for the screen; `look`, when
// given, is called with each frame's camera.
Crowding scenery_walk(const Level& lv, SceneryIndex& index,
                      const std::function<void(int camX, int camY)>& look = {});
// The same run with the index built afresh from the level's pieces as the game builds it when
// it loads the level file, leaving out `without` if given.
Crowding scenery_crowding(const Level& lv, const SceneryPicture* without = nullptr);

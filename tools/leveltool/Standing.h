// Where a ground picture stands on the terrain. On flat ground its bottom row rests on the tips
// of the grass; on a slope it sinks into the hill, but no column of it reaches further below
// the ground under it than the fringe's depth, and its bottom row never hangs far above the
// blades where the ground falls away. Where the ground under it is too steep for both, the
// picture moves along to the nearest place that holds it, or is left out.
#pragma once

#include "Pictures.h"

class Level;

// px above the ground line that a picture's bottom edge stands on flat ground: on the tips of
// the blades, which the terrain draws FRINGE_HEIGHT high, so that they hide only its foot.
constexpr int SCENERY_LIFT = 10;
// px below the ground line under it that any part of a picture may reach: the fringe's depth.
constexpr int SCENERY_SINK = 12;
// px its bottom row may hang above the tips of the blades where the ground falls away.
constexpr int SCENERY_FLOAT = 4;
// px along the ground a picture may move to find a place that holds it.
constexpr int SCENERY_SHIFT = 240;

// The bottom (as scenery_bottom gives it) of the picture whose bottom row is centred on x:
// on the lowest ground under the middle half of its base, lifted by SCENERY_LIFT, then moved
// up or down as little as the ground under each of its columns asks. False when no height
// keeps it within the fringe's depth and off the air at once.
bool scenery_stand(const Level& level, const PictureShape& shape, int x, int& bottom);

// The nearest x to `wanted`, in steps of a column up to SCENERY_SHIFT px away, where the
// picture stands with all of its width over the terrain, preferring the right on a tie, and
// its bottom there. False when there is none.
bool scenery_find_stand(const Level& level, const PictureShape& shape, int wanted, int& x,
                        int& bottom);

// How far the picture at bottom, centred on x, reaches below the ground line under it at
// worst (px; negative when it stays above), and how far its bottom row hangs above the tips
// of the blades at worst (px; negative when it is below them everywhere).
struct StandingGap {
    int sink, hang;
};
StandingGap scenery_standing_gap(const Level& level, const PictureShape& shape, int x, int bottom);

// The sky and the horizon of a level: clouds, birds, the sun and far hills, scattered over the
// level by a rule of their own for each time of day and drawn behind the ground scenery.
#pragma once

#include <map>
#include <string>
#include <vector>

class Level;
class SceneryPicture;
struct Manifest;

// The times of day: each names a set of pictures, CLOUD_NOON, HILLS_NOON and so on.
bool sky_tint_known(const std::string& tint);

// How far back a picture belongs: the sun behind the clouds and birds, those behind the far
// hills, and all of them behind the ground scenery (every picture not of a sky set).
enum SkyLayer { SKY_SUN, SKY_CLOUDS, SKY_HORIZON, SKY_GROUND };
int sky_layer(const Manifest& manifest, int picture);

// True for the pictures of the sky sets (and the birds), which belong behind everything else.
bool sky_picture(const Manifest& manifest, int picture);

// Adds the sky set of the time of day to a level whose terrain and ground scenery are in place.
// The same level and time of day always give the same sky. Pieces of one layer stay clear of
// one another; a piece that overlaps a nearer picture above the ground line and that the game
// would draw over it (the scenery index fixes the drawing order) is left out. Where a frame of a
// run along the ground would be handed more than CROWDING_MOST_BEYOND pieces anchored off the
// screen, sky pieces move a little along, or give way (Crowding.h). False with a message when
// the manifest lacks a picture of the set.
bool sky_scatter(Level& lv, const Manifest& manifest, const std::string& tint, std::string& err);

// The drawing order of the level's scenery: the order in which the game's index, rebuilt from
// the level file as the game loads it, hands the objects out (0 is drawn first).
std::map<const SceneryPicture*, int> scenery_draw_order(const Level& lv);

// Two pictures that overlap above the ground line, the second drawn over the first.
struct SceneryOverlap {
    const SceneryPicture* under;
    const SceneryPicture* over;
};

// Every pair of scenery objects whose drawn pixels overlap above the ground line.
std::vector<SceneryOverlap> scenery_overlaps(const Level& lv, const Manifest& manifest);

// The level being played: terrain columns 4 px wide, the scenery index and the food.
#pragma once

#include <allegro.h>
#include <list>
#include <string>
#include <vector>

#include "world/Food.h"

class SceneryIndex;
class SceneryPicture;

constexpr int COLUMN_WIDTH = 4;   // px per terrain column
constexpr int FRINGE_HEIGHT = 12; // px the grass blades of the ground's surface rise above it
// px: the scenery index starts out covering 0..100000 on both axes and widens to the right and
// downwards as far as the level's scenery goes.
constexpr int SCENERY_EXTENT = 100000;
constexpr int SCENERY_LEAF = 3; // objects per leaf

// The file of level n in the run folder: "level00.map" for the hen house.
std::string level_file_name(int n);

enum GroundKind { GROUND_GRASS = 0, GROUND_ICE = 1, GROUND_HAY = 2, GROUND_WOOD = 3 };

class Level {
  public:
    std::vector<int> heights;        // world y of the surface, one per column
    std::vector<int> kinds;          // ground kind, one per column
    SceneryIndex* scenery = nullptr; // owned root; owns its objects through the level
    std::list<Food*> food;           // owned
    FoodIndex foodIndex;             // which of the items a frame looks at

    Level();
    ~Level();

    // Replaces the level with the file's content. A file that cannot be opened, or whose
    // counts do not fit its size, is reported and leaves the level exactly as it was.
    // Returns true when the level was replaced.
    bool Load(const char* path);
    // Writes the level file; false (after a message box) when it could not be written whole.
    bool Save(const char* path);
    // Empties the level and gives it a fresh scenery root: a blank level to build with Plot,
    // AddFood and AddScenery.
    void Reset();
    void Plot(int x, int y, int kind);

    // The terrain under world x, for everything that stands on it (the pigs, the bots, the
    // level tool, the benchmark): the column is x truncated toward zero and divided by
    // COLUMN_WIDTH; a position left of the terrain (or NaN) reads the first column and one right
    // of it the last. A level without columns answers column 0, height 0 and grass.
    int ColumnUnder(float x) const;
    int HeightUnder(float x) const; // world y of the ground surface
    int KindUnder(float x) const;

    // False (and nothing kept) where the index refuses it: too close to another picture.
    bool AddScenery(int x, int y, int picture);

    void Draw(BITMAP* bmp, int camX, int camY);
    // Appends, in drawing order, the scenery that may show on a w x h screen at the camera:
    // the index asked for the screen widened by how far the pictures reach from their anchors.
    void SceneryInView(std::list<SceneryPicture*>* out, int camX, int camY, int w, int h) const;

    void SpawnFood(int kind, int x, int y);
    void AddFood(int x, int y, int kind);
    // Updates the food that can change: every moving item, and lying ones near the pig at its
    // foot point pigX, pigY. Returns what the pig ate, for the pig to gain.
    FoodEaten UpdateFood(float dt, float pigX, float pigY);
    // For code that edits the food list or an item's position or state directly: the food
    // index learns of it (a change in the number of items it notices by itself).
    void ReindexFood();
    // Puts the food back as `food` lays it out (copies of the items), as when the level
    // was loaded: the bot's attempts and the benchmark's frames each start from it.
    void ReplaceFood(const std::vector<Food>& food);
};

extern Level* level;

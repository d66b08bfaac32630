// One food item: lying in the level, homing in on the pig, or thrown away after a loss.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

enum FoodKind { FOOD_APPLE = 0, FOOD_BANANA = 1, FOOD_EGG = 2, FOOD_CARROT = 3 };

extern int food_points[4]; // points per food kind

// What one update did to an item: it stays, the pig ate it, or it was thrown too far to matter.
enum class FoodStep { Keeps, Eaten, Gone };
// The items the pig ate in one update of the level's food, by kind.
struct FoodEaten {
    int count[4] = {};
};

class Food {
  public:
    float x, y; // world position; the picture is centred on it
    float vx = 0, vy = 0;
    bool moving = false;
    bool homing = false;
    bool collectable = true;
    int kind;

    Food(int x, int y, int kind);

    // Advances the item towards (or away from) the pig at its foot point pigX, pigY; anything
    // but Keeps means the item is to be removed.
    FoodStep Update(float dt, float pigX, float pigY);
    void Draw(BITMAP* bmp, int camX, int camY);
    // True when Draw would put some of the picture on the screen.
    bool OnScreen(int camX, int camY) const;
};

// Width of the widest food picture, in px (0 without the datafile).
int food_widest_picture();

// Which food items a frame has to look at, so that the food of a long level costs only what is
// near the pig and the view. Items that move (homing or thrown) are all listed; items lying
// still are kept by position and reached only when the pig or the view comes near. The level
// keeps one for its food list and tells it of every change (Level::ReindexFood after editing
// items by hand).
class FoodIndex {
  public:
    using Slot = std::list<Food*>::iterator; // an item's place in the level's food list

  private:
    struct Entry {
        uint64_t order; // position in the food list: items are only ever appended
        Slot slot;
    };
    using Lying = std::multimap<int32_t, Entry>; // by the x where the item was filed

  public:
    // An item handed out for one frame; valid until the index next changes.
    struct Pick {
        Slot slot;
        bool lying;
        Lying::iterator where; // when lying
    };

    void Clear();
    void Rebuild(std::list<Food*>& food);
    void Add(Slot slot); // a new item at the end of the food list
    void Remove(const Pick& p);
    void StartedMoving(const Pick& p); // a lying pick that moves now
    size_t Size() const { return lying.size() + moving.size(); }

    // The items that may change this frame: every moving item and the lying ones whose x is
    // within reach of the pig. In food-list order.
    std::vector<Pick> ForUpdate(float pigX);
    // The items that may show on a screen whose left edge is camX: every moving item and the
    // lying ones within margin of the screen's columns. In food-list order.
    std::vector<Pick> ForDraw(int camX, int screenW, int margin);

  private:
    std::vector<Pick> Gather(int64_t x1, int64_t x2);

    Lying lying;
    std::vector<Entry> moving;
    uint64_t next = 0;
};

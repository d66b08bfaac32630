// How much the scenery index hands the frames of a run beyond what stands in view. A frame asks
// the index for the screen and gets whole leaves, so a leaf that crosses the screen's edge
// brings all its pieces, those off the screen too.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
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

// True when the game draws a before b: the order in which `index` hands them out (high side
// first at every division, insertion order within a leaf), which is the order of the index
// the game rebuilds from the saved level. Both must be in the index.
bool scenery_drawn_before(const SceneryIndex& index, const SceneryPicture* a,
                          const SceneryPicture* b);

// The crowding of the run along the ground (scenery_crowding's), kept up to date as pieces come
// and go: the index that the game would build from the level's pieces, and each frame's count
// of pieces handed to it from off the screen. A piece added or removed changes only the frames
// whose screens reach the part of the index it changes, so fitting a sky costs in proportion to
// the level's length, not its square.
class CrowdingMap {
  public:
    explicit CrowdingMap(const Level& lv); // the level's pieces as they are now
    ~CrowdingMap();
    void Add(SceneryPicture* o);
    void Remove(SceneryPicture* o);
    // As scenery_crowding would find it now: the worst and how many frames get it, and with
    // details the first of those frames and its pieces off the screen in the order `order` (the
    // level's own index) hands them out.
    Crowding Now(bool details, const SceneryIndex* order = nullptr) const;

  private:
    struct Node; // where a change happens in the index, and how a screen reaches it
    const Level& lv;
    std::unique_ptr<SceneryIndex> index;
    std::vector<int> camY;  // per frame; frame f has camX = 16 f
    std::vector<long> past; // per frame: pieces handed out but anchored off the screen
    std::vector<long> hist; // frames by their count, from HIST_LOW up
    static constexpr long HIST_LOW = -64;
    std::multiset<int> xs, ys; // the pieces' anchors, for the index's extent
    std::multimap<int, SceneryPicture*> byX;
    std::vector<int> scratch; // a change's frames, counted before it

    void Rebuild();
    long InView(int f) const;
    void Set(int f, long v);
    void Change(SceneryPicture* o, bool add);
};

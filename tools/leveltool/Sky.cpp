#include "Sky.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <set>
#include <array>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Crowding.h"
#include "Pictures.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

// The times of day and how their sky looks.
struct Tint {
    const char* name;
    int streakChance; // per cent of the clouds that are long thin streaks low in the sky
    int sunX;         // centre of the sun, in the opening view
    int sunLift;      // px between the highest ground near it and the sun's bottom; < 0: sunk
    int cloudStep[2]; // px between clouds
    int birdStep[2];  // px between flocks
};
constexpr Tint tints[] = {
    {"MORNING", 30, 560, 190, {420, 720}, {1500, 2600}},
    {"NOON", 8, 640, 320, {360, 620}, {2400, 3600}},
    {"LATE", 30, 600, 240, {460, 760}, {2000, 3200}},
    {"DUSK", 45, 420, -10, {400, 680}, {1700, 2900}},
};
const char* const kinds[] = {"SUN", "CLOUD", "CLOUDLET", "STREAK", "HILLS", "KNOLL", "FARAWAY"};

std::string upper(std::string s) {
    for (char& c : s)
        c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

const Tint* find_tint(const std::string& name) {
    for (const Tint& t : tints)
        if (upper(name) == t.name)
            return &t;
    return nullptr;
}

struct Rng {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// World rectangle of a picture drawn for an object.
struct Box {
    int left, top, w, h;
    bool Meets(const Box& o, int margin) const {
        return left - margin < o.left + o.w && o.left - margin < left + w &&
               top - margin < o.top + o.h && o.top - margin < top + h;
    }
};

Box box_of(const SceneryPicture& o, const PictureShape& s) {
    return {o.x - 32, o.y - 64, s.w, s.h};
}

class Terrain {
  public:
    explicit Terrain(const Level& lv) : lv(lv) {}
    int Width() const { return int(lv.heights.size()) * COLUMN_WIDTH; }
    int At(int x) const { return lv.HeightUnder(float(x)); }
    // The highest ground (smallest y) and the lowest (largest y) between x0 and x1, looked at
    // every column width from x0, as At would read it.
    int Highest(int x0, int x1) const {
        int h = At(x0);
        Columns(x0, x1, [&h](int g) { h = std::min(h, g); });
        return h;
    }
    int Lowest(int x0, int x1) const {
        int h = At(x0);
        Columns(x0, x1, [&h](int g) { h = std::max(h, g); });
        return h;
    }
    // The terrain is drawn over everything at or below the ground line.
    bool InView(int x, int y) const {
        if (x < 0 || x / COLUMN_WIDTH >= int(lv.heights.size()))
            return true;
        return y < lv.HeightUnder(float(x));
    }

  private:
    const Level& lv;

    // The ground at x0, x0 + COLUMN_WIDTH, ... up to x1, straight from the columns where they
    // lie inside the terrain (At's own reading elsewhere).
    template <typename Use> void Columns(int x0, int x1, Use&& use) const {
        const int n = int(std::min(lv.heights.size(), lv.kinds.size()));
        int x = x0;
        for (; x <= x1 && x < 0; x += COLUMN_WIDTH)
            use(At(x));
        for (; x <= x1 && x / COLUMN_WIDTH < n; x += COLUMN_WIDTH)
            use(lv.heights[size_t(x / COLUMN_WIDTH)]);
        for (; x <= x1; x += COLUMN_WIDTH)
            use(At(x));
    }
};

bool pixels_meet(const Terrain& t, const SceneryPicture& a, const PictureShape& sa,
                 const SceneryPicture& b, const PictureShape& sb) {
    const Box ba = box_of(a, sa), bb = box_of(b, sb);
    const int x0 = std::max(ba.left, bb.left), x1 = std::min(ba.left + ba.w, bb.left + bb.w);
    const int y0 = std::max(ba.top, bb.top), y1 = std::min(ba.top + ba.h, bb.top + bb.h);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (sa.Opaque(x - ba.left, y - ba.top) && sb.Opaque(x - bb.left, y - bb.top) &&
                t.InView(x, y))
                return true;
    return false;
}

std::list<SceneryPicture*> all_objects(const Level& lv) {
    std::list<SceneryPicture*> all;
    if (lv.scenery)
        lv.scenery->CollectAll(&all);
    return all;
}

// The level's pieces by where their pictures stand, so that what is near a spot is found
// without walking the level; and whether two pictures' pixels meet, worked out once for each
// pair of places (a piece that moves is a new piece).
class Nearby {
  public:
    Nearby(const Manifest& manifest, const Terrain& terrain)
        : manifest(manifest), terrain(terrain) {
        for (const auto& s : manifest.shapes)
            widest = std::max(widest, s.second.w);
    }
    void Add(SceneryPicture* o) { buckets[Bucket(o->x - 32)].push_back(o); }
    void Remove(const SceneryPicture* o) {
        std::vector<SceneryPicture*>& b = buckets[Bucket(o->x - 32)];
        b.erase(std::find(b.begin(), b.end(), o));
    }
    // Every piece whose picture's box meets `box` closer than `margin`.
    template <typename Visit> void Meeting(const Box& box, int margin, Visit&& visit) const {
        for (int k = Bucket(box.left - margin - widest); k <= Bucket(box.left + box.w + margin);
             k++) {
            const auto b = buckets.find(k);
            if (b == buckets.end())
                continue;
            for (SceneryPicture* o : b->second)
                if (box.Meets(box_of(*o, manifest.Shape(o->picture)), margin))
                    visit(o);
        }
    }
    bool PixelsMeet(const SceneryPicture& a, const SceneryPicture& b) {
        std::array<int, 6> key{a.x, a.y, a.picture, b.x, b.y, b.picture};
        if (std::make_tuple(b.x, b.y, b.picture) < std::make_tuple(a.x, a.y, a.picture))
            key = {b.x, b.y, b.picture, a.x, a.y, a.picture};
        const auto known = meets.find(key);
        if (known != meets.end())
            return known->second;
        const bool m =
            pixels_meet(terrain, a, manifest.Shape(a.picture), b, manifest.Shape(b.picture));
        meets.emplace(key, m);
        return m;
    }

  private:
    static constexpr int BUCKET = 512; // px of picture left edges a bucket holds
    static int Bucket(int x) { return x >= 0 ? x / BUCKET : -((-x + BUCKET - 1) / BUCKET); }
    const Manifest& manifest;
    const Terrain& terrain;
    int widest = 64;
    std::unordered_map<int, std::vector<SceneryPicture*>> buckets;
    struct KeyHash {
        size_t operator()(const std::array<int, 6>& k) const {
            size_t h = 1469598103934665603ull;
            for (int v : k)
                h = (h ^ size_t(uint32_t(v))) * 1099511628211ull;
            return h;
        }
    };
    std::unordered_map<std::array<int, 6>, bool, KeyHash> meets;
};

} // namespace

bool sky_tint_known(const std::string& tint) {
    return find_tint(tint) != nullptr;
}

int sky_layer(const Manifest& manifest, int picture) {
    const auto named = manifest.byIndex.find(picture);
    if (named == manifest.byIndex.end())
        return SKY_GROUND;
    if (named->second == "BIRDS")
        return SKY_CLOUDS;
    for (const Tint& t : tints)
        for (const char* k : kinds)
            if (named->second == std::string(k) + "_" + t.name) {
                const std::string kind = k;
                return kind == "SUN"                                             ? SKY_SUN
                       : kind == "HILLS" || kind == "KNOLL" || kind == "FARAWAY" ? SKY_HORIZON
                                                                                 : SKY_CLOUDS;
            }
    return SKY_GROUND;
}

bool sky_picture(const Manifest& manifest, int picture) {
    return sky_layer(manifest, picture) != SKY_GROUND;
}

std::map<const SceneryPicture*, int> scenery_draw_order(const Level& lv) {
    std::map<const SceneryPicture*, int> rank;
    if (!lv.scenery)
        return rank;
    FILE* f = tmpfile();
    if (!f)
        return rank;
    lv.scenery->Serialize(f);
    rewind(f);
    std::list<SceneryPicture*> loaded;
    {
        // As the game's loader makes it: widening to the level's extent.
        SceneryIndex copy(SCENERY_EXTENT, SCENERY_EXTENT, 0, 0, SCENERY_LEAF);
        copy.grows = true;
        copy.Deserialize(f);
        copy.CollectAll(&loaded);
    }
    fclose(f);
    // The occupancy rule keeps anchors apart, so position and picture name an object.
    std::map<std::tuple<int, int, int>, int> byKey;
    int n = 0;
    for (SceneryPicture* o : loaded) {
        byKey.emplace(std::make_tuple(o->x, o->y, o->picture), n++);
        delete o;
    }
    for (const SceneryPicture* o : all_objects(lv)) {
        const auto k = byKey.find(std::make_tuple(o->x, o->y, o->picture));
        if (k != byKey.end())
            rank[o] = k->second;
    }
    return rank;
}

std::vector<SceneryOverlap> scenery_overlaps(const Level& lv, const Manifest& manifest) {
    std::vector<SceneryOverlap> out;
    if (lv.heights.empty())
        return out;
    const Terrain terrain(lv);
    const std::map<const SceneryPicture*, int> rank = scenery_draw_order(lv);
    std::vector<SceneryPicture*> objects(rank.size());
    Nearby nearby(manifest, terrain);
    for (const auto& r : rank) {
        objects[size_t(r.second)] = const_cast<SceneryPicture*>(r.first);
        nearby.Add(objects[size_t(r.second)]);
    }
    // In drawing order: each piece with those drawn after it that it meets.
    for (size_t i = 0; i < objects.size(); i++) {
        std::vector<std::pair<int, const SceneryPicture*>> later;
        nearby.Meeting(box_of(*objects[i], manifest.Shape(objects[i]->picture)), 0,
                       [&](SceneryPicture* o) {
                           const int r = rank.at(o);
                           if (r > int(i) && nearby.PixelsMeet(*objects[i], *o))
                               later.emplace_back(r, o);
                       });
        std::sort(later.begin(), later.end());
        for (const auto& l : later)
            out.push_back({objects[i], l.second});
    }
    return out;
}

bool sky_scatter(Level& lv, const Manifest& manifest, const std::string& tintName,
                 std::string& err) {
    const Tint* tint = find_tint(tintName);
    if (!tint) {
        err = "no sky for the time of day " + tintName + " (morning, noon, late or dusk)";
        return false;
    }
    std::map<std::string, int> picture;
    for (std::string k : kinds) {
        const std::string name = k + "_" + tint->name;
        const auto named = manifest.byName.find(name);
        if (named == manifest.byName.end()) {
            err = "the sky needs a picture called " + name;
            return false;
        }
        picture[k] = named->second;
    }
    const auto birds = manifest.byName.find("BIRDS");
    if (birds == manifest.byName.end()) {
        err = "the sky needs a picture called BIRDS";
        return false;
    }
    picture["BIRDS"] = birds->second;
    if (!lv.scenery || lv.heights.empty())
        return true;

    const Terrain terrain(lv);
    const int width = terrain.Width();
    Rng rng{2166136261u ^ uint32_t(width) * 16777619u ^ uint32_t(tint - tints) * 2654435761u};
    for (int i = 0; i < 8; i++)
        rng.Next();

    std::unordered_map<int, int> layers; // by picture
    const auto layer_of = [&](int pic) {
        const auto known = layers.find(pic);
        return known != layers.end() ? known->second
                                     : layers.emplace(pic, sky_layer(manifest, pic)).first->second;
    };
    std::set<SceneryPicture*> placed;
    std::set<const SceneryPicture*> ground;
    Nearby nearby(manifest, terrain);
    for (SceneryPicture* g : all_objects(lv)) {
        ground.insert(g);
        nearby.Add(g);
    }
    std::multiset<int> horizonX; // the placed pieces of the far hills
    // From the first look for overlaps on: the crowding of the frames, and the pieces whose
    // drawing order against their neighbours may have changed since the last look.
    std::unique_ptr<CrowdingMap> crowding;
    std::set<SceneryPicture*> unsure;
    std::set<std::pair<SceneryPicture*, SceneryPicture*>> inverted; // (under, over)
    const auto forget = [&](SceneryPicture* o) {
        unsure.erase(o);
        for (auto p = inverted.begin(); p != inverted.end();)
            p = p->first == o || p->second == o ? inverted.erase(p) : std::next(p);
    };
    // Into the level's index: a leaf that divides changes the order of the pieces it held.
    const auto index_insert = [&](SceneryPicture* o, bool checkSpot) {
        SceneryIndex* leaf = lv.scenery;
        while (leaf->lowChild)
            leaf = leaf->OnHighSide(o->x, o->y) ? leaf->highChild : leaf->lowChild;
        const std::list<SceneryPicture*> held = leaf->objects;
        const int right = lv.scenery->right, bottom = lv.scenery->bottom;
        if (!lv.scenery->TryInsert(o, checkSpot))
            return false;
        if (right != lv.scenery->right || bottom != lv.scenery->bottom) {
            for (SceneryPicture* p : all_objects(lv))
                unsure.insert(p);
        } else if (leaf->lowChild) {
            unsure.insert(held.begin(), held.end());
        }
        unsure.insert(o);
        if (crowding)
            crowding->Add(o);
        return true;
    };
    const auto index_remove = [&](SceneryPicture* o) {
        lv.scenery->Remove(o);
        if (crowding)
            crowding->Remove(o);
        forget(o);
    };
    // One piece with the centre of its bottom row at (centre, bottom), unless it would touch
    // another piece of its layer, the index refuses it, or the game would draw it over a
    // picture of a nearer layer that it overlaps (or under one of a farther layer).
    auto place = [&](const std::string& kind, int centre, int bottom) -> SceneryPicture* {
        const int pic = picture[kind];
        const int layer = layer_of(pic);
        const PictureShape& s = manifest.Shape(pic);
        bottom = std::max(bottom, s.h - 64); // the index covers anchors at y >= 0 only
        SceneryPicture* obj =
            new SceneryPicture(scenery_anchor_x(s, centre), scenery_anchor_y(s, bottom), pic, 0);
        const Box b = box_of(*obj, s);
        bool clear = true;
        // The sky keeps its pieces of one layer apart.
        nearby.Meeting(b, 12, [&](SceneryPicture* o) {
            clear = clear && !(placed.count(o) && layer_of(o->picture) == layer);
        });
        // Tiny far buildings beside a near one would look like toys: the farm far away keeps
        // clear of the ground pictures.
        if (clear && kind == "FARAWAY")
            nearby.Meeting(b, 48, [&](SceneryPicture* o) { clear = clear && !ground.count(o); });
        if (!clear || !index_insert(obj, true)) {
            delete obj;
            return nullptr;
        }
        bool fits = true;
        nearby.Meeting(b, 0, [&](SceneryPicture* g) {
            if (fits && nearby.PixelsMeet(*obj, *g) &&
                scenery_drawn_before(*lv.scenery, g, obj) != (layer > layer_of(g->picture)))
                fits = false;
        });
        if (!fits) {
            index_remove(obj);
            delete obj;
            return nullptr;
        }
        placed.insert(obj);
        nearby.Add(obj);
        if (layer == SKY_HORIZON)
            horizonX.insert(obj->x);
        return obj;
    };
    // A piece taken out of the sky (still alive), and a placed one put back where it was.
    auto take_out = [&](SceneryPicture* o) {
        index_remove(o);
        if (placed.erase(o) && layer_of(o->picture) == SKY_HORIZON)
            horizonX.erase(horizonX.find(o->x));
        ground.erase(o);
        nearby.Remove(o);
    };
    auto put_back = [&](SceneryPicture* o) {
        index_insert(o, false);
        placed.insert(o);
        nearby.Add(o);
        if (layer_of(o->picture) == SKY_HORIZON)
            horizonX.insert(o->x);
    };
    // The same piece a little to either side, when it does not fit where it was meant to go.
    auto place_near = [&](const std::string& kind, int centre, int bottom, int step, int tries) {
        for (int k = 0; k <= tries; k++)
            if (place(kind, centre + (k % 2 ? 1 : -1) * ((k + 1) / 2) * step, bottom))
                return true;
        return false;
    };

    // The sun in the opening view: at dusk it sinks behind the land.
    {
        const int half = manifest.Shape(picture["SUN"]).w / 2;
        for (int k = 0; k <= 16; k++) {
            const int x = tint->sunX + (k % 2 ? 1 : -1) * ((k + 1) / 2) * 48;
            if (place("SUN", x,
                      tint->sunLift >= 0 ? terrain.Highest(x - 400, x + 400) - tint->sunLift
                                         : terrain.Lowest(x - half, x + half) - tint->sunLift))
                break;
        }
    }
    // The horizon: far hills and knolls, now and then the farm far away; each stands on the
    // lowest ground under it, so the terrain always hides its foot. Where it would be drawn
    // over a ground picture, it tries a little further on, sunk deeper (lower, it is drawn
    // before more of the pictures it meets), then as a knoll.
    int lastFarm = -100000;
    for (int x = 160; x < width - 200;) {
        const int r = rng.Range(0, 99);
        std::string kind = r < 48 ? "HILLS" : r < 80 ? "KNOLL" : "FARAWAY";
        if (kind == "FARAWAY" && x - lastFarm < 2600)
            kind = "KNOLL";
        if (kind == "FARAWAY")
            lastFarm = x;
        const int w = manifest.Shape(picture[kind]).w;
        bool done = false;
        for (const std::string& k : {kind, std::string("KNOLL")})
            for (int depth : {6, 24, 42})
                for (int step = 0; step <= 8 && !done && (depth == 6 || k != "FARAWAY"); step++) {
                    const int half = manifest.Shape(picture[k]).w / 2;
                    const int centre = x + half + step * 40;
                    done = place(k, centre, terrain.Lowest(centre - half, centre + half) + depth) !=
                           nullptr;
                }
        x += w + rng.Range(60, 460);
    }
    // Clouds above the highest ground around them, and a flock of birds now and then.
    for (int x = 120 + rng.Range(0, 200); x < width;
         x += rng.Range(tint->cloudStep[0], tint->cloudStep[1])) {
        if (rng.Range(0, 99) < tint->streakChance) {
            // Streaks lie low, just above the far hills, where the light of the hour shows.
            place_near("STREAK", x, terrain.Highest(x - 500, x + 500) - rng.Range(110, 190), 60, 4);
            continue;
        }
        const bool big = rng.Range(0, 99) < 58;
        const int above = big ? rng.Range(200, 340) : rng.Range(170, 300);
        place_near(big ? "CLOUD" : "CLOUDLET", x, terrain.Highest(x - 500, x + 500) - above, 60, 4);
    }
    for (int x = rng.Range(900, 1400); x < width;
         x += rng.Range(tint->birdStep[0], tint->birdStep[1]))
        place_near("BIRDS", x, terrain.Highest(x - 400, x + 400) - rng.Range(120, 230), 80, 4);

    std::map<int, std::string> kind_of;
    for (const auto& p : picture)
        kind_of[p.second] = p.first;
    // Where a piece moved dx across would stand: the far hills as deep in the lowest ground
    // under them, the rest as high above the highest ground around them.
    const auto moved = [&](const SceneryPicture& o, int dx) {
        const PictureShape& s = manifest.Shape(o.picture);
        const int centre = scenery_centre(s, o.x), bottom = scenery_bottom(s, o.y);
        const int half = s.w / 2;
        if (sky_layer(manifest, o.picture) == SKY_HORIZON)
            return std::make_pair(centre + dx,
                                  bottom - terrain.Lowest(centre - half, centre + half) +
                                      terrain.Lowest(centre + dx - half, centre + dx + half));
        return std::make_pair(centre + dx,
                              bottom - terrain.Highest(centre - 500, centre + 500) +
                                  terrain.Highest(centre + dx - 500, centre + dx + 500));
    };
    // The far hills run on with short gaps only: a piece of the horizon stays where leaving it
    // out would open a wide one.
    const auto opens_horizon_gap = [&](const SceneryPicture* o) {
        if (layer_of(o->picture) != SKY_HORIZON)
            return false;
        const bool own = placed.count(const_cast<SceneryPicture*>(o)) > 0;
        if (own)
            horizonX.erase(horizonX.find(o->x));
        const auto next = horizonX.upper_bound(o->x);
        const int before = next == horizonX.begin() ? 0 : std::max(0, *std::prev(next));
        const int after = next == horizonX.end() ? width : std::min(width, *next);
        if (own)
            horizonX.insert(o->x);
        return after - before > 1100;
    };
    // A later piece can reshape the index under an earlier one: look again, and leave out what
    // would now be drawn over a nearer picture, until nothing is. Only the pieces whose order
    // may have changed since the last look are looked at again.
    for (SceneryPicture* o : all_objects(lv))
        unsure.insert(o);
    crowding = std::make_unique<CrowdingMap>(lv);
    for (;;) {
        for (SceneryPicture* o : unsure)
            nearby.Meeting(box_of(*o, manifest.Shape(o->picture)), 0, [&](SceneryPicture* g) {
                if (g == o)
                    return;
                const bool first = scenery_drawn_before(*lv.scenery, o, g);
                SceneryPicture* under = first ? o : g;
                SceneryPicture* over = first ? g : o;
                inverted.erase({over, under});
                if (layer_of(over->picture) < layer_of(under->picture) && nearby.PixelsMeet(*o, *g))
                    inverted.insert({under, over});
                else
                    inverted.erase({under, over});
            });
        unsure.clear();
        std::set<SceneryPicture*> drop;
        for (const auto& p : inverted)
            drop.insert(placed.count(p.second) ? p.second : p.first);
        // Where frames are handed too many pieces from off the screen, one piece of the worst
        // frame moves a little along (as high above the ground, or as deep in it), or else the
        // piece whose absence crowds the frames least goes.
        if (drop.empty()) {
            const Crowding now = crowding->Now(true, lv.scenery);
            if (now.worst <= CROWDING_MOST_BEYOND)
                break;
            Crowding best = now;
            SceneryPicture* from = nullptr;
            std::pair<int, int> to{0, 0};
            for (SceneryPicture* o : now.beyond) {
                if (!placed.count(o) || layer_of(o->picture) == SKY_SUN)
                    continue;
                const std::string& kind = kind_of[o->picture];
                take_out(o);
                for (int dx : {-80, 80, -160, 160, -240, 240}) {
                    const std::pair<int, int> spot = moved(*o, dx);
                    if (SceneryPicture* there = place(kind, spot.first, spot.second)) {
                        const Crowding c = crowding->Now(false);
                        if (c < best) {
                            best = c;
                            from = o;
                            to = spot;
                        }
                        take_out(there);
                        delete there;
                    }
                }
                put_back(o);
            }
            if (from) {
                take_out(from);
                const std::string& kind = kind_of[from->picture];
                delete from;
                place(kind, to.first, to.second);
                continue;
            }
            for (SceneryPicture* o : now.beyond)
                if (placed.count(o) && layer_of(o->picture) != SKY_SUN && !opens_horizon_gap(o)) {
                    crowding->Remove(o);
                    const Crowding c = crowding->Now(false);
                    crowding->Add(o);
                    if (c < best) {
                        best = c;
                        drop = {o};
                    }
                }
            if (drop.empty())
                break;
        }
        for (SceneryPicture* o : drop) {
            take_out(o);
            delete o;
        }
    }
    return true;
}

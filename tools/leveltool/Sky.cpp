#include "Sky.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <set>
#include <tuple>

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
    // The highest ground (smallest y) and the lowest (largest y) between x0 and x1.
    int Highest(int x0, int x1) const {
        int h = At(x0);
        for (int x = x0; x <= x1; x += COLUMN_WIDTH)
            h = std::min(h, At(x));
        return h;
    }
    int Lowest(int x0, int x1) const {
        int h = At(x0);
        for (int x = x0; x <= x1; x += COLUMN_WIDTH)
            h = std::max(h, At(x));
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
    std::vector<const SceneryPicture*> objects(rank.size());
    for (const auto& r : rank)
        objects[size_t(r.second)] = r.first;
    for (size_t i = 0; i < objects.size(); i++) {
        const PictureShape& si = manifest.Shape(objects[i]->picture);
        const Box bi = box_of(*objects[i], si);
        for (size_t j = i + 1; j < objects.size(); j++) {
            const PictureShape& sj = manifest.Shape(objects[j]->picture);
            if (bi.Meets(box_of(*objects[j], sj), 0) &&
                pixels_meet(terrain, *objects[i], si, *objects[j], sj))
                out.push_back({objects[i], objects[j]});
        }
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

    std::set<SceneryPicture*> placed;
    // The sky keeps its pieces of one layer apart.
    std::map<const SceneryPicture*, std::pair<Box, int>> boxes;
    const std::list<SceneryPicture*> ground = all_objects(lv);
    std::list<SceneryPicture*> others = ground;
    // One piece with the centre of its bottom row at (centre, bottom), unless it would touch
    // another piece of its layer, the index refuses it, or the game would draw it over a
    // picture of a nearer layer that it overlaps (or under one of a farther layer).
    auto place = [&](const std::string& kind, int centre, int bottom) -> SceneryPicture* {
        const int pic = picture[kind];
        const int layer = sky_layer(manifest, pic);
        const PictureShape& s = manifest.Shape(pic);
        bottom = std::max(bottom, s.h - 64); // the index covers anchors at y >= 0 only
        SceneryPicture* obj =
            new SceneryPicture(scenery_anchor_x(s, centre), scenery_anchor_y(s, bottom), pic, 0);
        const Box b = box_of(*obj, s);
        for (const auto& o : boxes)
            if (o.second.second == layer && b.Meets(o.second.first, 12)) {
                delete obj;
                return nullptr;
            }
        // Tiny far buildings beside a near one would look like toys: the farm far away keeps
        // clear of the ground pictures.
        if (kind == "FARAWAY")
            for (const SceneryPicture* g : ground)
                if (b.Meets(box_of(*g, manifest.Shape(g->picture)), 48)) {
                    delete obj;
                    return nullptr;
                }
        if (!lv.scenery->TryInsert(obj, true)) {
            delete obj;
            return nullptr;
        }
        std::map<const SceneryPicture*, int> rank;
        for (const SceneryPicture* g : others) {
            const PictureShape& gs = manifest.Shape(g->picture);
            if (!b.Meets(box_of(*g, gs), 0) || !pixels_meet(terrain, *obj, s, *g, gs))
                continue;
            if (rank.empty())
                rank = scenery_draw_order(lv);
            if ((rank[obj] > rank[g]) != (layer > sky_layer(manifest, g->picture))) {
                lv.scenery->Remove(obj);
                delete obj;
                return nullptr;
            }
        }
        placed.insert(obj);
        others.push_back(obj);
        boxes[obj] = {b, layer};
        return obj;
    };
    // A placed piece taken out of the sky (still alive), and put back where it was.
    auto take_out = [&](SceneryPicture* o) {
        lv.scenery->Remove(o);
        placed.erase(o);
        others.remove(o);
        boxes.erase(o);
    };
    auto put_back = [&](SceneryPicture* o) {
        lv.scenery->TryInsert(o, false);
        placed.insert(o);
        others.push_back(o);
        boxes[o] = {box_of(*o, manifest.Shape(o->picture)), sky_layer(manifest, o->picture)};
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
        if (sky_layer(manifest, o->picture) != SKY_HORIZON)
            return false;
        int before = 0, after = width;
        for (const SceneryPicture* p : placed)
            if (p != o && sky_layer(manifest, p->picture) == SKY_HORIZON) {
                if (p->x <= o->x)
                    before = std::max(before, p->x);
                else
                    after = std::min(after, p->x);
            }
        return after - before > 1100;
    };
    // A later piece can reshape the index under an earlier one: look again, and leave out what
    // would now be drawn over a nearer picture, until nothing is.
    for (;;) {
        std::set<SceneryPicture*> drop;
        for (const SceneryOverlap& o : scenery_overlaps(lv, manifest)) {
            SceneryPicture* over = const_cast<SceneryPicture*>(o.over);
            SceneryPicture* under = const_cast<SceneryPicture*>(o.under);
            if (sky_layer(manifest, over->picture) < sky_layer(manifest, under->picture))
                drop.insert(placed.count(over) ? over : under);
        }
        // Where frames are handed too many pieces from off the screen, one piece of the worst
        // frame moves a little along (as high above the ground, or as deep in it), or else the
        // piece whose absence crowds the frames least goes.
        if (drop.empty()) {
            const Crowding now = scenery_crowding(lv);
            if (now.worst <= CROWDING_MOST_BEYOND)
                break;
            Crowding best = now;
            SceneryPicture* from = nullptr;
            std::pair<int, int> to{0, 0};
            for (SceneryPicture* o : now.beyond) {
                if (!placed.count(o) || sky_layer(manifest, o->picture) == SKY_SUN)
                    continue;
                const std::string& kind = kind_of[o->picture];
                take_out(o);
                for (int dx : {-80, 80, -160, 160, -240, 240}) {
                    const std::pair<int, int> spot = moved(*o, dx);
                    if (SceneryPicture* there = place(kind, spot.first, spot.second)) {
                        const Crowding c = scenery_crowding(lv);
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
                if (placed.count(o) && sky_layer(manifest, o->picture) != SKY_SUN &&
                    !opens_horizon_gap(o)) {
                    const Crowding c = scenery_crowding(lv, o);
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

#include "world/Food.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "platform/MediaIndex.h"
#include "world/BinaryIO.h"

constexpr float HOMING_PULL = 2500;      // px/s^2 at full strength
constexpr float HOMING_RANGE_SQ = 16384; // (128 px)^2: a lying item starts homing
constexpr float EAT_RANGE_SQ = 1024;     // (32 px)^2: the pig eats the item
constexpr float THROWN_GRAVITY = 1250;   // px/s^2
constexpr float HOMING_SPEED_MAX = 1000; // px/s on each axis

Food::Food(int x_, int y_, int kind_) : x(float(x_)), y(float(y_)), kind(kind_) {}

// Pulls v towards the pig; pulling against the current motion takes a double step.
static float steer(float v, bool pigIsBelow, float f) {
    if (!pigIsBelow) {
        v -= v < 0 ? f : 2 * f;
        if (v < -HOMING_SPEED_MAX)
            v = -HOMING_SPEED_MAX;
    } else {
        v += v > 0 ? f : 2 * f;
        if (v > HOMING_SPEED_MAX)
            v = HOMING_SPEED_MAX;
    }
    return v;
}

static void play_pickup_sound(int kind) {
    SAMPLE* s = datafile_sample(media::SND_APPLE + kind);
    if (s)
        play_sample(s, 255, 127, 800 + rand() % 401, 0);
}

FoodStep Food::Update(float dt, float pigX, float pigY) {
    float f = HOMING_PULL * dt;
    const float dx = pigX - x;
    const float dy = pigY - y - 32;
    const float d = dx * dx + dy * dy;
    if (collectable) {
        if (d < HOMING_RANGE_SQ) {
            moving = true;
            homing = true;
            f *= d / HOMING_RANGE_SQ;
        }
        if (d < EAT_RANGE_SQ) {
            play_pickup_sound(kind);
            return FoodStep::Eaten;
        }
    } else {
        vy += THROWN_GRAVITY * dt;
    }
    if (!moving)
        return FoodStep::Keeps;
    if (homing) {
        vx = steer(vx, x <= pigX, f);
        vy = steer(vy, y <= pigY, f);
    } else if (std::fabs(x - pigX) > 3 * SCREEN_W || std::fabs(y - pigY) > 3 * SCREEN_H) {
        return FoodStep::Gone;
    }
    const float stepX = vx * dt, stepY = vy * dt;
    if (std::isfinite(stepX))
        x += stepX;
    if (std::isfinite(stepY))
        y += stepY;
    return FoodStep::Keeps;
}

int food_widest_picture() {
    int widest = 0;
    for (int kind = FOOD_APPLE; kind <= FOOD_CARROT; kind++)
        if (const BITMAP* pic = datafile_bitmap(media::APPLE + kind))
            widest = std::max(widest, pic->w);
    return widest;
}

bool Food::OnScreen(int camX, int camY) const {
    const BITMAP* pic = datafile_bitmap(media::APPLE + kind);
    if (!pic)
        return false;
    const int64_t sx = int64_t(float_to_int32(x)) - camX - pic->w / 2;
    const int64_t sy = int64_t(float_to_int32(y)) - camY - pic->h / 2;
    return sx + pic->w > 0 && sx < SCREEN_W && sy + pic->h > 0 && sy < SCREEN_H;
}

void Food::Draw(BITMAP*, int camX, int camY) {
    const BITMAP* pic = datafile_bitmap(media::APPLE + kind);
    if (!pic)
        return;
    // An item can be anywhere (thrown far off, or placed so by a file): keep the sums in range.
    constexpr int64_t limit = 1 << 24;
    const int64_t sx = int64_t(float_to_int32(x)) - camX - pic->w / 2;
    const int64_t sy = int64_t(float_to_int32(y)) - camY - pic->h / 2;
    gl_draw_sprite_ex(media::APPLE + kind, int(std::clamp(sx, -limit, limit)),
                      int(std::clamp(sy, -limit, limit)));
}

// A lying item starts homing only within 128 px of the pig's target point: filed by its
// truncated x, one further than this from the pig's x cannot change.
constexpr int64_t REACH = 130; // px

void FoodIndex::Clear() {
    lying.clear();
    moving.clear();
    next = 0;
}

void FoodIndex::Rebuild(std::list<Food*>& food) {
    Clear();
    for (Slot s = food.begin(); s != food.end(); ++s)
        Add(s);
}

void FoodIndex::Add(Slot slot) {
    const Entry e{next++, slot};
    if ((*slot)->moving)
        moving.push_back(e);
    else
        lying.emplace(float_to_int32((*slot)->x), e);
}

void FoodIndex::Remove(const Pick& p) {
    if (p.lying) {
        lying.erase(p.where);
        return;
    }
    for (auto it = moving.begin(); it != moving.end(); ++it)
        if (it->slot == p.slot) {
            moving.erase(it);
            return;
        }
}

void FoodIndex::StartedMoving(const Pick& p) {
    moving.push_back(p.where->second);
    lying.erase(p.where);
}

std::vector<FoodIndex::Pick> FoodIndex::Gather(int64_t x1, int64_t x2) {
    struct Found {
        uint64_t order;
        Pick pick;
    };
    std::vector<Found> found;
    found.reserve(moving.size() + 8);
    for (const Entry& e : moving)
        found.push_back({e.order, {e.slot, false, {}}});
    if (x1 <= x2) {
        const auto lo = lying.lower_bound(int32_t(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)));
        for (auto it = lo; it != lying.end() && it->first <= x2;) {
            if ((*it->second.slot)->moving) {
                // Set moving by someone other than the level: listed with the moving ones now.
                found.push_back({it->second.order, {it->second.slot, false, {}}});
                moving.push_back(it->second);
                it = lying.erase(it);
            } else {
                found.push_back({it->second.order, {it->second.slot, true, it}});
                ++it;
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.order < b.order; });
    std::vector<Pick> picks;
    picks.reserve(found.size());
    for (const Found& f : found)
        picks.push_back(f.pick);
    return picks;
}

std::vector<FoodIndex::Pick> FoodIndex::ForUpdate(float pigX) {
    if (!std::isfinite(pigX)) // no lying item is near a pig that is nowhere
        return Gather(1, 0);
    const int64_t x = int64_t(std::clamp(double(pigX), -4e9, 4e9));
    return Gather(x - REACH, x + REACH);
}

std::vector<FoodIndex::Pick> FoodIndex::ForDraw(int camX, int screenW, int margin) {
    return Gather(int64_t(camX) - margin, int64_t(camX) + screenW + margin);
}

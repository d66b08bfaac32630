#include "world/Apple.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "characters/Player.h"
#include "render/GlCompat.h"
#include "shell/Display.h"
#include "shell/MediaIndex.h"
#include "world/BinaryIO.h"

constexpr float HOMING_PULL = 2500;      // px/s^2 at full strength
constexpr float HOMING_RANGE_SQ = 16384; // (128 px)^2: a lying item starts homing
constexpr float EAT_RANGE_SQ = 1024;     // (32 px)^2: the pig eats the item
constexpr float THROWN_GRAVITY = 1250;   // px/s^2
constexpr float HOMING_SPEED_MAX = 1000; // px/s on each axis

Apple::Apple(int x_, int y_, int kind_) : x(float(x_)), y(float(y_)), kind(kind_) {}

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

bool Apple::Update(float dt) {
    float f = HOMING_PULL * dt;
    const float dx = player.x - x;
    const float dy = player.y - y - 32;
    const float d = dx * dx + dy * dy;
    if (collectable) {
        if (d < HOMING_RANGE_SQ) {
            moving = true;
            homing = true;
            f *= d / HOMING_RANGE_SQ;
        }
        if (d < EAT_RANGE_SQ) {
            player.GainItem(kind);
            play_pickup_sound(kind);
            return true;
        }
    } else {
        vy += THROWN_GRAVITY * dt;
    }
    if (!moving)
        return false;
    if (homing) {
        vx = steer(vx, x <= player.x, f);
        vy = steer(vy, y <= player.y, f);
    } else if (std::fabs(x - player.x) > 3 * SCREEN_W || std::fabs(y - player.y) > 3 * SCREEN_H) {
        return true;
    }
    const float stepX = vx * dt, stepY = vy * dt;
    if (std::isfinite(stepX))
        x += stepX;
    if (std::isfinite(stepY))
        y += stepY;
    return false;
}

void Apple::Draw(BITMAP*, int camX, int camY) {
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

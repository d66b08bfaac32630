#include "characters/Pig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/Datafile.h"
#include "platform/MediaIndex.h"
#include "render/GlCompat.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/Random.h"

namespace {

// Ground-follow distance (px) by ground kind; unknown kinds follow like grass.
float follow_distance(int kind) {
    switch (kind) {
    case GROUND_ICE:
        return 4;
    case GROUND_HAY:
    case GROUND_WOOD:
        return 16;
    default:
        return 64;
    }
}

int column_count() {
    if (!level)
        return 0;
    return int(std::min(level->heights.size(), level->kinds.size()));
}

// Positions outside the level read the nearest column. Callers check column_count() > 0.
float height_at(float x) {
    return float(level->HeightUnder(x));
}

// Truncation toward zero that stays defined for any float a runaway character might reach.
int trunc_px(float v) {
    if (!(v > -1e9f))
        return v != v ? 0 : -1000000000;
    if (v > 1e9f)
        return 1000000000;
    return int(v);
}

int clamp_byte(float v) {
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

void play_effect(int index, int volume, int pan) {
    SAMPLE* s = datafile_sample(index);
    if (!s)
        return;
    stop_sample(s);
    play_sample(s, volume, pan, 1000, 0);
}

// Frame tables of the walk, the trot and the gallop, by frame number.
const int anim1[] = {0, 1, 2, 1, 0, 9, 10, 9};
const int anim2[] = {0, 1, 2, 3, 2, 1, 0, 9, 10, 11, 10, 9};
const int anim3[] = {0, 7, 8, 4, 5, 4, 8, 7};
const int inAir[] = {4};

// Size of frame 0, taken once: every frame is drawn as if it had it.
int pl_w = 0, pl_h = 0;

} // namespace

int pig_jump_volume(float d) {
    return clamp_byte(255 - std::fabs(d) / SOUND_FALLOFF);
}
int pig_jump_pan(float d) {
    return clamp_byte(127 + d / SOUND_FALLOFF);
}

Pig::Pig(bool chaser) : isChaser(chaser) {
    Restart();
    score = 0;
}

void Pig::Restart() {
    vx = vy = x = y = angle = 0;
    facingLeft = 0;
    levelStartScore = score;
    for (int& c : carried)
        c = 0;
}

void Pig::UpdateGeneric(float dt, float earX) {
    const int n = column_count();
    float turn = TURN_ACCEL * dt;
    float run = (isChaser ? CHASER_RUN_ACCEL : PIG_RUN_ACCEL) * dt;
    float friction = FRICTION * vx * dt;
    if (n > 0 && level->KindUnder(x) == GROUND_ICE) {
        turn *= ICE_TURN;
        run *= ICE_RUN;
        friction = 0;
    }

    if (wantLeft) {
        vx -= vx > 0 ? turn : run;
        facingLeft = 1;
    } else if (wantRight) {
        vx += vx < 0 ? turn : run;
        facingLeft = 0;
    } else {
        vx -= friction;
        if (std::fabs(vx) <= STOP_SPEED)
            vx = 0;
    }

    const bool jumpRequested = wantJump;
    if (jumpRequested)
        Jump(earX);

    const bool wasOnGround = n > 0 && height_at(x) - y < ON_GROUND;

    const float nx = x + vx * dt;
    const float ny = y + vy * dt;
    x = nx;
    if (n > 0) {
        const float h = height_at(nx);
        if (ny > h) {
            const float depth = ny - h;
            if (vx > 0)
                vx -= SINK_BRAKE_RIGHT * depth;
            else
                vx += SINK_PUSH * depth;
            y = h;
            if (vy > 0)
                vy *= BOUNCE;
        } else if (wasOnGround && !jumpRequested &&
                   h - ny < follow_distance(level->KindUnder(nx))) {
            y = h; // stays on a descending slope
        } else {
            y = ny;
        }
    } else {
        y = ny;
    }

    vy += GRAVITY * dt;

    if (n > 0) {
        const float rightBound = float(COLUMN_WIDTH * (n - 1));
        if (nx < LEFT_BOUND)
            x = LEFT_BOUND;
        else if (nx > rightBound)
            x = rightBound;
    }

    animPos += vx * dt / 10;
}

void Pig::Jump(float earX) {
    const int n = column_count();
    if (n == 0 || !(std::fabs(y - height_at(x)) < PIG_JUMP_REACH))
        return;
    vy = JUMP_SPEED;
    if (silent)
        return;
    const float d = x - earX;
    play_effect(media::SND_JUMP, pig_jump_volume(d), pig_jump_pan(d));
}

bool Pig::IsOnScreen(int camX, int camY) {
    return camX < x && x < camX + SCREEN_W && camY < y && y < camY + SCREEN_H;
}

PigOutcome Pig::UpdatePig(float dt, const PigInput& input) {
    wantLeft = input.left;
    wantRight = input.right;
    wantJump = input.jump;

    UpdateGeneric(dt, x);

    if (vx > PIG_SPEED_LIMIT)
        vx = PIG_SPEED_LIMIT;
    if (vx < -PIG_SPEED_LIMIT)
        vx = -PIG_SPEED_LIMIT;

    // A level with no columns was never loaded: there is no end to reach.
    const int n = column_count();
    if (n > 0 && x > float(COLUMN_WIDTH * n - LEVEL_END_MARGIN))
        return PigOutcome::LevelComplete;
    return PigOutcome::Running;
}

int score_add(int score, int points) {
    // A level may hold more food than the score can count: it stops at the largest value
    // instead of wrapping round to a negative one.
    const int64_t sum = int64_t(score) + points;
    return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void Pig::GainItem(int kind) {
    if (kind < 0 || kind > 3)
        return;
    score = score_add(score, food_points[kind]);
    carried[kind] += 1;
}

void Pig::Eat(const FoodEaten& eaten) {
    for (int kind = FOOD_APPLE; kind <= FOOD_CARROT; kind++)
        for (int i = 0; i < eaten.count[kind]; i++)
            GainItem(kind);
}

void Pig::LoseItem(float dt) {
    lossTime += dt;
    while (lossTime >= LOSS_INTERVAL) {
        lossTime -= LOSS_INTERVAL;
        int k = play_random.Draw(4);
        int tries = 0;
        while (tries < 4 && carried[k] == 0) {
            k = (k + 1) % 4;
            tries++;
        }
        if (tries == 4)
            return;
        carried[k] -= 1;
        score = score_add(score, -(food_points[k] / 4));
        if (level)
            level->SpawnFood(k, trunc_px(x), trunc_px(y));
        play_effect(media::SND_LOSE, 255, 127);
    }
}

bool Pig::Touches(const Pig& pig, float levelTime) const {
    return std::fabs(x - pig.x) < CONTACT && std::fabs(y - pig.y) < CONTACT &&
           levelTime > CONTACT_GRACE;
}

PigOutcome Pig::UpdateChaser(float dt, Pig& pig, float levelTime) {
    wantLeft = wantRight = wantJump = false;
    float t = CHASER_CLOCK * dt;

    if (pig.x > x)
        wantRight = true;
    else
        wantLeft = true;

    // Decided on the speed from before this frame's step.
    if (std::fabs(vx) < CHASER_JUMP_SPEED &&
        (x - pig.x > CHASER_JUMP_REACH || y - pig.y > CHASER_JUMP_REACH)) {
        if ((vx > 0 && pig.x > x) || (vx < 0 && x > pig.x))
            wantJump = true;
    }

    if (std::fabs(x - pig.x) > CATCH_UP_DISTANCE)
        t *= 2;

    UpdateGeneric(t, pig.x);

    if (vx > CHASER_SPEED_LIMIT)
        vx = CHASER_SPEED_LIMIT;
    if (vx < -CHASER_SPEED_LIMIT)
        vx = -CHASER_SPEED_LIMIT;

    if (Touches(pig, levelTime)) {
        if (pig.carried[0] + pig.carried[1] + pig.carried[2] + pig.carried[3] > 0) {
            pig.LoseItem(t);
        } else {
            return PigOutcome::Caught;
        }
    }

    // Out of sight above the level until the pig has had a head start.
    if (levelTime < CHASER_HOLD_TIME) {
        x -= t * vx;
        y = HOLD_Y;
        vy = 0;
        vx = 0;
    }
    return PigOutcome::Running;
}

void Pig::Draw(BITMAP*, int camX, int camY, SpriteTint tint) {
    const BITMAP* first = datafile_bitmap(media::PIG00);
    if (!first)
        return;
    if (pl_w == 0) {
        pl_w = first->w;
        pl_h = first->h;
    }

    const float s = std::fabs(vx);
    const int* anim = anim1;
    int mod = 1;
    if (s < 10) {
        anim = anim1;
        mod = 1;
    } else if (s < 100) {
        anim = anim1;
        mod = 8;
    } else if (s < 400) {
        anim = anim2;
        mod = 12;
    } else {
        anim = anim3;
        mod = 8;
    }

    const int n = column_count();
    const int X = trunc_px(x);
    bool onGround = false;
    if (n > 0) {
        onGround = std::fabs(y - height_at(float(X))) < 10;
        if (onGround) {
            // Slope over the 16 px around the foot point; positive when falling to the right.
            const int ahead = level->HeightUnder(float(X + 8));
            const int behind = level->HeightUnder(float(X - 8));
            angle = std::atan(float(ahead - behind) * 0.0625f);
        }
    }
    if (!onGround && s < 400) {
        anim = inAir;
        mod = 1;
    }

    int i = trunc_px(animPos) % mod;
    if (i < 0)
        i += mod;
    const int frame = media::PIG00 + anim[i];

    // Pivot at the bottom centre so the pig stands on the foot point and tilts with the slope.
    const int sx = trunc_px(x) - camX;
    const int sy = trunc_px(y) - camY;
    if (facingLeft == 0)
        gl_pivot_sprite_ex(frame, sx, sy, pl_w / 2, pl_h, angle, tint);
    else
        gl_pivot_sprite_h_flip_ex(frame, sx, sy, pl_w / 2, pl_h, angle, tint);
}

// Every number that tunes the two pigs, with its unit and the reason it has that value. The
// level designs, the bots and the tests are built on these: read them from here.
#pragma once

// Running. The pig reaches its top speed in three seconds from rest, so a run-up matters.
constexpr float PIG_RUN_ACCEL = 250;    // px/s^2, along the motion or from rest
constexpr float CHASER_RUN_ACCEL = 375; // px/s^2: half as quick again, so it closes gaps
constexpr float TURN_ACCEL = 750;       // px/s^2 pressing against the motion: turning is snappy
constexpr float FRICTION = 1.25f;       // 1/s with no direction pressed: a short glide
constexpr float STOP_SPEED = 1;         // px/s below which a gliding pig stands still
constexpr float PIG_SPEED_LIMIT = 750;  // px/s: the screen scrolls at most a screen a second

// Ice keeps a quarter of the turn and a third of the run, and no friction: the pig slides.
constexpr float ICE_TURN = 0.25f;
constexpr float ICE_RUN = 0.35f;

// Standing, sinking and bouncing on the terrain columns.
constexpr float ON_GROUND = 4;            // px above the surface that still counts as standing
constexpr float SINK_BRAKE_RIGHT = 2.25f; // 1/s per px of depth: climbing to the right is hard
constexpr float SINK_PUSH = 2;            // 1/s per px of depth otherwise
constexpr float BOUNCE = -0.35f;          // share of the fall speed kept, upwards, on landing
constexpr float LEFT_BOUND = 12;          // px: the pig never leaves the level's left edge
constexpr int LEVEL_END_MARGIN = 16;      // px before the right end where the level is complete

// Jumping: 750 px/s against 1250 px/s^2 rises 225 px in 0.6 s, clear of any landmark.
constexpr float GRAVITY = 1250;     // px/s^2
constexpr float JUMP_SPEED = -750;  // px/s, upwards
constexpr float PIG_JUMP_REACH = 5; // px from the surface within which a jump takes off
constexpr float SOUND_FALLOFF = 25; // px per step of a jump sound's volume and pan

// The chaser: its clock runs faster than the pig's, and twice as fast again when it is far
// behind, so a good run can outpace it for a while but never lose it.
constexpr float CHASER_CLOCK = 1.1f;         // times the level's clock
constexpr float CATCH_UP_DISTANCE = 2048;    // px behind beyond which its clock doubles
constexpr float CHASER_SPEED_LIMIT = 937.5f; // px/s: 1.25 times the pig's
constexpr float CHASER_JUMP_SPEED = 250;     // px/s: it jumps only when slower than this,
constexpr float CHASER_JUMP_REACH = 64;      // px: and when the pig is this far ahead or above
constexpr float CHASER_HOLD_TIME = 3;        // s of level time it waits out of sight above
constexpr float HOLD_Y = -500;               // px: where it waits
constexpr float CONTACT = 16;                // px on both axes within which it touches the pig
constexpr float CONTACT_GRACE = 5;           // s of level time before a touch counts
// s of contact per item lost: about 11 items a frame at 60 fps, so a long hold empties the pig.
constexpr float LOSS_INTERVAL = 0.0016666667f;

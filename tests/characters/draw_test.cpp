// Drawing a character: the frame chosen by speed and ground, mirroring, tilt and placement.
#include "terrain.h"

#include "gl_support.h"

#include <cmath>
#include <vector>

#include "characters/Pig.h"
#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "world/Level.h"
#include "shipped_content.h"

namespace {

constexpr int FRAME_W = 64, FRAME_H = 48;
constexpr int STRIPE = 8; // px at the front (left edge) of every frame, to see mirroring
const Rgb STRIPE_COLOUR = {250, 250, 250};
const Rgb BACKGROUND = {0, 0, 0};

Rgb frame_colour(int f) {
    return {uint8_t(20 + 18 * f), uint8_t(200 - 15 * f), uint8_t(60 + 9 * f)};
}

// A datafile of 23 bitmaps: small ones, then the twelve pig frames at 11..22.
class PigPictures {
  public:
    PigPictures() {
        for (int i = 0; i < 23; i++) {
            const bool frame = i >= 11;
            BITMAP* b = create_bitmap(frame ? FRAME_W : 8, frame ? FRAME_H : 8);
            const Rgb c = frame ? frame_colour(i - 11) : Rgb{90, 90, 90};
            clear_to_color(b, makecol(c.r, c.g, c.b));
            if (frame)
                rectfill(b, 0, 0, STRIPE - 1, FRAME_H - 1,
                         makecol(STRIPE_COLOUR.r, STRIPE_COLOUR.g, STRIPE_COLOUR.b));
            objects[i] = {b, DAT_BITMAP, 0, nullptr};
        }
        objects[23] = {nullptr, DAT_END, 0, nullptr};
        data = objects;
        gl_install_textures();
    }
    ~PigPictures() {
        data = nullptr;
        for (int i = 0; i < 23; i++)
            destroy_bitmap(static_cast<BITMAP*>(objects[i].dat));
    }

  private:
    DATAFILE objects[24];
};

PigPictures* pictures = nullptr;

class DrawTest : public CharactersTest {
  protected:
    static void SetUpTestSuite() { pictures = new PigPictures; }
    static void TearDownTestSuite() {
        delete pictures;
        pictures = nullptr;
    }
    void SetUp() override {
        CharactersTest::SetUp();
        gl_test_reset();
    }
};

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The frame drawn with its foot point at screen (400, 300): read in the middle of its body.
int frame_shown() {
    const Rgb c = gl_test_pixel(400, 300 - FRAME_H / 2);
    for (int f = 0; f < 12; f++)
        if (near(c, frame_colour(f)))
            return f;
    return -1;
}

TEST_F(DrawTest, FrameFollowsSpeedGroundAndDistance) {
    struct {
        const char* name;
        float vx, animPos, lift; // lift: px above the ground
        int frame;
    } cases[] = {
        {"standing", 0, 3, 0, 0},
        {"just under 10 stands", 9.9f, 3, 0, 0},
        {"slow and in the air", 5, 3, 50, 4},
        {"walk at exactly 10", 10, 2, 0, 2},
        {"walk at 99", 99, 5, 0, 9},
        {"trot at exactly 100", 100, 3, 0, 3},
        {"trot wraps round", 150, 13.9f, 0, 1},
        {"trot backwards maps onto the table", -150, -3.2f, 0, 11},
        {"gallop at exactly 400", 400, 1, 0, 7},
        {"gallop goes on in the air", 400, 2, 50, 8},
        {"fast but not galloping in the air", 399, 2, 50, 4},
        {"9 px up still counts as ground", 150, 3, 9, 3},
        {"10 px up is the air", 150, 3, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gl_test_reset();
        player = Pig();
        player.x = 400;
        player.y = 600 - c.lift;
        player.vx = c.vx;
        player.animPos = c.animPos;
        player.Draw(nullptr, 0, int(player.y) - 300);
        EXPECT_EQ(frame_shown(), c.frame);
    }
}

TEST_F(DrawTest, PictureStandsOnTheFootPointAndMirrorsFacingLeft) {
    for (int facing : {0, 1}) {
        SCOPED_TRACE(facing ? "facing left" : "facing right");
        gl_test_reset();
        player = Pig();
        player.x = 500;
        player.y = 600;
        player.facingLeft = facing;
        player.Draw(nullptr, 100, 300); // foot point on the screen at (400, 300)

        const int left = 400 - FRAME_W / 2, right = left + FRAME_W - 1;
        const int top = 300 - FRAME_H, bottom = 299, mid = 300 - FRAME_H / 2;
        EXPECT_EQ(gl_test_pixel(400, bottom + 1), BACKGROUND) << "nothing below the feet";
        EXPECT_EQ(gl_test_pixel(400, top - 1), BACKGROUND);
        EXPECT_EQ(gl_test_pixel(left - 1, mid), BACKGROUND);
        EXPECT_EQ(gl_test_pixel(right + 1, mid), BACKGROUND);
        EXPECT_TRUE(near(gl_test_pixel(400, bottom), frame_colour(0)));
        // The top row is filtered towards the texture's edge, but drawn.
        EXPECT_FALSE(gl_test_pixel(400, top) == BACKGROUND);
        EXPECT_TRUE(near(gl_test_pixel(400, top + 1), frame_colour(0)));
        EXPECT_FALSE(gl_test_pixel(left, mid) == BACKGROUND);
        EXPECT_FALSE(gl_test_pixel(right, mid) == BACKGROUND);
        // The front stripe is at the left of the picture, on the right when mirrored.
        const int front = facing ? right - 2 : left + 2, back = facing ? left + 2 : right - 2;
        EXPECT_TRUE(near(gl_test_pixel(front, mid), STRIPE_COLOUR));
        EXPECT_TRUE(near(gl_test_pixel(back, mid), frame_colour(0)));
    }
}

TEST_F(DrawTest, TiltFollowsTheSlopeAndIsKeptInTheAir) {
    // Ground rising 1 px per column to the right: the 16 px probe sees a rise of 4.
    terrain_flat(200, 600);
    for (int i = 0; i < 200; i++)
        level->heights[size_t(i)] = 800 - i;
    const float slope = std::atan(-4 * 0.0625f);
    struct {
        const char* name;
        float x, lift;
        float angle0, angle;
    } cases[] = {
        {"on the slope", 400, 0, 0, slope},
        {"in the air keeps the last tilt", 400, 30, 0.2f, 0.2f},
        {"the probe past the last column reads the last", 799, 0, 0,
         std::atan(float(level->heights[199] - level->heights[197]) * 0.0625f)},
        {"the probe left of the first column reads the first", 1, 0, 0,
         std::atan(float(level->heights[2] - level->heights[0]) * 0.0625f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gl_test_reset();
        player = Pig();
        player.x = c.x;
        player.y = float(level->heights[size_t(int(c.x) / 4)]) - c.lift;
        player.angle = c.angle0;
        player.Draw(nullptr, 0, 0);
        EXPECT_NEAR(player.angle, c.angle, 1e-5f);
    }
}

// Pig frames in red with a 4 x 4 green mark at the bottom centre, the point the pig stands on,
// in place of the suite's pictures while it lives.
class MarkedFrames {
  public:
    static constexpr int MARK = 4;
    MarkedFrames() : saved(data) {
        for (int i = 0; i < 23; i++) {
            const bool frame = i >= 11;
            BITMAP* b = create_bitmap(frame ? FRAME_W : 8, frame ? FRAME_H : 8);
            clear_to_color(b, makecol(255, 0, 0));
            if (frame)
                rectfill(b, FRAME_W / 2 - MARK / 2, FRAME_H - MARK, FRAME_W / 2 + MARK / 2 - 1,
                         FRAME_H - 1, makecol(0, 255, 0));
            objects[i] = {b, DAT_BITMAP, 0, nullptr};
        }
        objects[23] = {nullptr, DAT_END, 0, nullptr};
        data = objects;
        gl_install_textures();
    }
    ~MarkedFrames() {
        data = saved;
        gl_install_textures();
        for (int i = 0; i < 23; i++)
            destroy_bitmap(static_cast<BITMAP*>(objects[i].dat));
    }

  private:
    DATAFILE* saved;
    DATAFILE objects[24];
};

// The tilt the pig takes standing on column i (Draw works it out from the ground).
float tilt_on_column(size_t i) {
    player = Pig();
    player.x = float(i * COLUMN_WIDTH + COLUMN_WIDTH / 2);
    player.y = float(level->heights[i]);
    player.Draw(nullptr, int(player.x) + 10000, 0); // far off screen: only the tilt matters
    return player.angle;
}

TEST_F(DrawTest, TiltedPigStandsOnTheSteepestSlopesOfEveryShippedLevel) {
    MarkedFrames marked;
    int levels = 0;
    for (int n = 0; n < LEVEL_COUNT; n++) {
        if (!load_shipped_level(n, *level))
            continue;
        levels++;
        // The steepest climb and the steepest fall of the level, as the pig tilts on them.
        size_t up = 0, down = 0;
        float upAngle = 0, downAngle = 0;
        for (size_t i = 0; i < level->heights.size(); i++) {
            const float a = tilt_on_column(i);
            if (a < upAngle) {
                upAngle = a;
                up = i;
            }
            if (a > downAngle) {
                downAngle = a;
                down = i;
            }
        }
        for (size_t column : {up, down})
            for (int facing : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "level " << n << ", column " << column
                                                << (column == up ? " (uphill)" : " (downhill)")
                                                << (facing ? ", facing left" : ", facing right"));
                const float angle = tilt_on_column(column);
                gl_test_reset();
                player.facingLeft = facing;
                // Foot point on the screen at (400, 300).
                player.Draw(nullptr, int(player.x) - 400, int(player.y) - 300);
                EXPECT_FLOAT_EQ(player.angle, angle);
                float cx, cy;
                ASSERT_TRUE(gl_test_channel_centre(1, &cx, &cy)) << "the pig was not drawn";
                // The mark's centre lies 2 px above the feet in the picture, turned with it.
                EXPECT_NEAR(cx - 2 * std::sin(angle), 400, 1.0f) << "tilt " << angle;
                EXPECT_NEAR(cy + 2 * std::cos(angle), 300, 1.0f) << "tilt " << angle;
            }
    }
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

TEST_F(DrawTest, OnScreenOnlyStrictlyInsideTheView) {
    struct {
        float x, y;
        bool on;
    } cases[] = {{100, 50, false},  {101, 51, true},   {899, 649, true},
                 {900, 300, false}, {500, 650, false}, {500, 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        player.x = c.x;
        player.y = c.y;
        EXPECT_EQ(player.IsOnScreen(100, 50), c.on);
    }
}

} // namespace

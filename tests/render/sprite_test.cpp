// Sprites, pivots, primitives and the texture registry, read back from a real OpenGL window.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gl_support.h"
#include "render/GlCompat.h"
#include "platform/Datafile.h"

namespace {

const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
const Rgb grey{64, 64, 64};

// A picture whose four quarters differ, so every turn and mirror shows.
constexpr int pic_w = 16, pic_h = 12;
Rgb quarter(int x, int y) {
    bool right = x >= pic_w / 2, bottom = y >= pic_h / 2;
    return bottom ? (right ? yellow : blue) : (right ? green : red);
}

// The in-memory datafile: 0 the quarters picture, 1 a sample, 2 a picture half mask colour,
// then the terminator.
class Sprites : public testing::Test {
  protected:
    void SetUp() override {
        saved = data;
        quarters = create_bitmap_ex(32, pic_w, pic_h);
        for (int y = 0; y < pic_h; y++)
            for (int x = 0; x < pic_w; x++) {
                Rgb c = quarter(x, y);
                putpixel(quarters, x, y, makecol32(c.r, c.g, c.b));
            }
        masked = create_bitmap_ex(32, 8, 8);
        clear_to_color(masked, makecol32(255, 255, 255));
        rectfill(masked, 0, 0, 3, 7, MASK_COLOR_32);
        objects[0] = {quarters, DAT_BITMAP, 0, nullptr};
        objects[1] = {sample_bytes, DAT_SAMPLE, sizeof sample_bytes, nullptr};
        objects[2] = {masked, DAT_BITMAP, 0, nullptr};
        objects[3] = {nullptr, DAT_END, 0, nullptr};
        data = objects;
        gl_install_textures();
        gl_test_reset();
    }
    void TearDown() override {
        data = saved;
        texture.clear();
        destroy_bitmap(quarters);
        destroy_bitmap(masked);
    }

    // The picture drawn with its top-left corner at (left, top), w x h on the screen, each
    // screen offset (u, v) showing want(u, v); nothing around it. Linear filtering blends a
    // pixel with its neighbours, and clamping fades the outermost ring towards the transparent
    // border: where the picture is not uniform around a pixel, or at the ring, the pixel only
    // has to be lit with a mix of the colours around it.
    void expect_picture(int left, int top, int w, int h, const std::function<Rgb(int, int)>& want,
                        const std::string& what) {
        std::vector<Rgb> screen_px = gl_test_screen();
        int wrong = 0;
        for (int y = top - 3; y < top + h + 3; y++)
            for (int x = left - 3; x < left + w + 3; x++) {
                int u = x - left, v = y - top;
                Rgb got = screen_px[size_t(y) * SCREEN_W + x];
                bool ok;
                if (u < 0 || u >= w || v < 0 || v >= h) {
                    ok = got == black;
                } else {
                    Rgb exp = want(u, v), hi = black;
                    bool uniform = u > 0 && v > 0 && u < w - 1 && v < h - 1;
                    for (int dv = -1; dv <= 1; dv++)
                        for (int du = -1; du <= 1; du++) {
                            if (u + du < 0 || u + du >= w || v + dv < 0 || v + dv >= h)
                                continue;
                            Rgb n = want(u + du, v + dv);
                            uniform = uniform && n == exp;
                            hi = {std::max(hi.r, n.r), std::max(hi.g, n.g), std::max(hi.b, n.b)};
                        }
                    ok = uniform
                             ? got == exp
                             : !(got == black) && got.r <= hi.r && got.g <= hi.g && got.b <= hi.b;
                }
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << int(got.r)
                                  << "," << int(got.g) << "," << int(got.b) << " at (" << u << ", "
                                  << v << ") of the picture";
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    DATAFILE objects[4] = {};
    char sample_bytes[8] = {};
    BITMAP* quarters = nullptr;
    BITMAP* masked = nullptr;
    DATAFILE* saved = nullptr;
};

TEST_F(Sprites, EveryBitmapGetsItsOwnTextureUnderBothKeys) {
    EXPECT_EQ(texture.size(), 4u) << "two bitmaps, two keys each; the sample gets none";
    EXPECT_NE(texture[0], 0u);
    EXPECT_EQ(texture[0], texture[reinterpret_cast<uintptr_t>(quarters)]);
    EXPECT_EQ(texture[2], texture[reinterpret_cast<uintptr_t>(masked)]);
    EXPECT_NE(texture[0], texture[2]);
    EXPECT_EQ(texture.count(1), 0u);
}

TEST_F(Sprites, VariantsCoverTheSameRectangleWithThePictureTurned) {
    constexpr int x = 100, y = 80;
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::function<Rgb(int, int)> picture; // picture pixel shown at offset (u, v)
    } cases[] = {
        {"upright", [&] { gl_draw_sprite(screen, quarters, x, y); }, quarter},
        {"upright by index", [] { gl_draw_sprite_ex(0, x, y); }, quarter},
        {"mirrored", [&] { gl_draw_sprite_h_flip(screen, quarters, x, y); },
         [](int u, int v) { return quarter(pic_w - 1 - u, v); }},
        {"mirrored by index", [] { gl_draw_sprite_h_flip_ex(0, x, y); },
         [](int u, int v) { return quarter(pic_w - 1 - u, v); }},
        {"upside down", [&] { gl_draw_sprite_v_flip(screen, quarters, x, y); },
         [](int u, int v) { return quarter(u, pic_h - 1 - v); }},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        c.draw();
        expect_picture(x, y, pic_w, pic_h, c.picture, c.what);
    }
}

TEST_F(Sprites, MaskColourShowsWhatIsBehind) {
    gl_test_reset();
    gl_rectfill(screen, 0, 0, 200, 200, makecol(grey.r, grey.g, grey.b));
    gl_draw_sprite_ex(2, 50, 60);
    std::vector<Rgb> px = gl_test_screen();
    // Columns 0-3 of the picture are mask colour, 4-7 white; filtering blends where they meet.
    for (int y = 61; y < 67; y++)
        for (int x : {51, 52, 55, 56})
            EXPECT_EQ(px[size_t(y) * SCREEN_W + x], x - 50 < 4 ? grey : (Rgb{255, 255, 255}))
                << x << ", " << y;
}

TEST_F(Sprites, PivotPlacesThePictureRelativeToTheAnchor) {
    constexpr int x = 300, y = 200, hw = pic_w / 2;
    struct Case {
        const char* what;
        std::function<void()> draw;
        int left, top; // where the upright picture's top-left corner should land
        bool mirrored, upside_down;
    } cases[] = {
        {"pivot (0, 0) by index", [] { gl_pivot_sprite_ex(0, x, y, 0, 0, 0); }, x + hw, y, false,
         false},
        {"standing on the anchor", [] { gl_pivot_sprite_ex(0, x, y, hw, pic_h, 0); }, x - hw,
         y - pic_h, false, false},
        {"standing, mirrored", [] { gl_pivot_sprite_h_flip_ex(0, x, y, hw, pic_h, 0); }, x - hw,
         y - pic_h, true, false},
        {"fixed angle 0", [&] { gl_pivot_sprite(screen, quarters, x, y, 0, 0, 0); }, x + hw, y,
         false, false},
        {"fixed angle, full turn",
         [&] { gl_pivot_sprite(screen, quarters, x, y, hw, pic_h, itofix(256)); }, x - hw,
         y - pic_h, false, false},
        {"fixed, mirrored", [&] { gl_pivot_sprite_h_flip(screen, quarters, x, y, hw, pic_h, 0); },
         x - hw, y - pic_h, true, false},
        // Upside down the pivot (0, 0) is taken from the far corner: offset (w, h).
        {"upside down, pivot (0, 0)",
         [&] { gl_pivot_sprite_v_flip(screen, quarters, x, y, 0, 0, 0); }, x + hw - 2 * pic_w,
         y - pic_h, false, true},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        c.draw();
        expect_picture(
            c.left, c.top, pic_w, pic_h,
            [&](int u, int v) {
                return quarter(c.mirrored ? pic_w - 1 - u : u, c.upside_down ? pic_h - 1 - v : v);
            },
            c.what);
    }
}

TEST_F(Sprites, FixedSixtyFourIsAQuarterTurnClockwise) {
    // Turned about the anchor by 90 degrees clockwise, the picture with pivot (0, 0) lies to
    // the left of the anchor, h wide and w tall, its top row now its right column.
    constexpr int x = 300, y = 200, hw = pic_w / 2;
    gl_pivot_sprite(screen, quarters, x, y, 0, 0, itofix(64));
    const int left = x - pic_h, top = y + hw;
    expect_picture(
        left, top, pic_h, pic_w, [](int a, int b) { return quarter(b, pic_h - 1 - a); },
        "quarter turn");
}

// A pig-sized picture in red with a 4 x 4 green mark at its bottom centre and a blue one at its
// top centre, each in a channel of its own, so the drawn marks can be found to a fraction of a
// pixel.
class Turns : public testing::Test {
  protected:
    static constexpr int W = 64, H = 48, HW = W / 2, MARK = 4;
    void SetUp() override {
        saved = data;
        picture = create_bitmap_ex(32, W, H);
        clear_to_color(picture, makecol32(255, 0, 0));
        rectfill(picture, HW - MARK / 2, H - MARK, HW + MARK / 2 - 1, H - 1, makecol32(0, 255, 0));
        rectfill(picture, HW - MARK / 2, 0, HW + MARK / 2 - 1, MARK - 1, makecol32(0, 0, 255));
        objects[0] = {picture, DAT_BITMAP, 0, nullptr};
        objects[1] = {nullptr, DAT_END, 0, nullptr};
        data = objects;
        gl_install_textures();
        gl_test_reset();
    }
    void TearDown() override {
        data = saved;
        texture.clear();
        destroy_bitmap(picture);
    }

    DATAFILE objects[2] = {};
    BITMAP* picture = nullptr;
    DATAFILE* saved = nullptr;
};

TEST_F(Turns, TurnedPictureKeepsItsAnchorOnThePoint) {
    constexpr int x = 400, y = 300;
    constexpr double pi = 3.141592653589793;
    using PivotCall = std::function<void(float rad)>;
    struct Variant {
        const char* what;
        PivotCall draw;
        int channel; // the mark that sits on the anchor: green at the bottom, blue at the top
    } variants[] = {
        {"by index", [](float a) { gl_pivot_sprite_ex(0, x, y, HW, H, a); }, 1},
        {"by index, mirrored", [](float a) { gl_pivot_sprite_h_flip_ex(0, x, y, HW, H, a); }, 1},
        {"fixed",
         [this](float a) { gl_pivot_sprite(screen, picture, x, y, HW, H, ftofix(a * 128 / pi)); },
         1},
        {"fixed, mirrored",
         [this](float a) {
             gl_pivot_sprite_h_flip(screen, picture, x, y, HW, H, ftofix(a * 128 / pi));
         },
         1},
        // Upside down the pivot counts from the far corner: (HW, 0) is the picture's top
        // centre, drawn at the bottom.
        {"upside down",
         [this](float a) {
             gl_pivot_sprite_v_flip(screen, picture, x, y, HW, 0, ftofix(a * 128 / pi));
         },
         2},
    };
    for (const Variant& v : variants)
        for (float angle : {-1.2f, -0.46f, -0.2f, 0.0f, 0.05f, 0.2f, 0.46f, 1.2f}) {
            SCOPED_TRACE(testing::Message() << v.what << " at " << angle << " rad");
            gl_test_reset();
            v.draw(angle);
            float cx, cy;
            ASSERT_TRUE(gl_test_channel_centre(v.channel, &cx, &cy));
            // The mark's centre lies 2 px above the anchor in the picture; turned with it.
            const float ax = cx - 2 * std::sin(angle), ay = cy + 2 * std::cos(angle);
            EXPECT_NEAR(ax, x, 1.0f);
            EXPECT_NEAR(ay, y, 1.0f);
        }
}

TEST_F(Turns, UprightPictureLiesWhereThePlainCallPutsIt) {
    // Upright, the quad's top-left corner is at (x + hw - 2 cx, y - cy) whatever the pivot.
    constexpr int x = 300, y = 250;
    struct Case {
        int cx, cy;
    } cases[] = {{HW, H}, {0, 0}, {10, 7}, {W, -5}, {-3, H + 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.cx << ", " << c.cy);
        const int left = x + HW - 2 * c.cx, top = y - c.cy;
        struct Pair {
            const char* what;
            std::function<void()> pivoted, plain;
        } pairs[] = {
            {"by index", [&] { gl_pivot_sprite_ex(0, x, y, c.cx, c.cy, 0); },
             [&] { gl_draw_sprite_ex(0, left, top); }},
            {"by index, mirrored", [&] { gl_pivot_sprite_h_flip_ex(0, x, y, c.cx, c.cy, 0); },
             [&] { gl_draw_sprite_h_flip_ex(0, left, top); }},
            {"fixed", [&] { gl_pivot_sprite(screen, picture, x, y, c.cx, c.cy, 0); },
             [&] { gl_draw_sprite(screen, picture, left, top); }},
            {"fixed, mirrored",
             [&] { gl_pivot_sprite_h_flip(screen, picture, x, y, c.cx, c.cy, 0); },
             [&] { gl_draw_sprite_h_flip(screen, picture, left, top); }},
        };
        for (const Pair& p : pairs) {
            gl_test_reset();
            p.pivoted();
            const std::vector<Rgb> pivoted = gl_test_screen();
            gl_test_reset();
            p.plain();
            EXPECT_TRUE(pivoted == gl_test_screen()) << p.what;
        }
    }
}

TEST_F(Sprites, ATintMultipliesThePicturesColoursAndLeavesNoTrace) {
    // Upright pivots stand the picture's bottom centre on the anchor.
    constexpr int x = 200, y = 150, hw = pic_w / 2;
    const SpriteTint tint{128, 255, 64, 255};
    auto tinted = [&](int u, int v) {
        const Rgb c = quarter(u, v);
        return Rgb{uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255),
                   uint8_t(c.b * tint.b / 255)};
    };
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::function<Rgb(int, int)> picture;
    } cases[] = {
        {"by index", [&] { gl_pivot_sprite_ex(0, x, y, hw, pic_h, 0, tint); }, tinted},
        {"mirrored by index", [&] { gl_pivot_sprite_h_flip_ex(0, x, y, hw, pic_h, 0, tint); },
         [&](int u, int v) { return tinted(pic_w - 1 - u, v); }},
        {"bitmap", [&] { gl_pivot_sprite(screen, quarters, x, y, hw, pic_h, 0, tint); }, tinted},
        {"untinted after a tinted one",
         [&] {
             gl_pivot_sprite_ex(0, x + 100, y, hw, pic_h, 0, tint);
             gl_rectfill(screen, x + 80, y - 40, x + 130, y + 10, makecol(0, 0, 0));
             gl_pivot_sprite_ex(0, x, y, hw, pic_h, 0);
         },
         quarter},
    };
    for (const Case& c : cases) {
        gl_test_reset();
        c.draw();
        expect_picture(x - hw, y - pic_h, pic_w, pic_h, c.picture, c.what);
    }

    // The environment and the colour the caller had stay, whatever they were.
    for (GLint env : {GL_REPLACE, GL_MODULATE}) {
        SCOPED_TRACE(env == GL_REPLACE ? "replace" : "modulate");
        gl_test_reset();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env);
        glColor4ub(10, 200, 30, 255);
        gl_pivot_sprite_ex(0, x, y, hw, pic_h, 0.3f, tint);
        GLint after = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &after);
        EXPECT_EQ(after, env);
        GLfloat col[4];
        glGetFloatv(GL_CURRENT_COLOR, col);
        EXPECT_EQ(int(col[0] * 255 + 0.5f), 10);
        EXPECT_EQ(int(col[1] * 255 + 0.5f), 200);
        EXPECT_EQ(int(col[2] * 255 + 0.5f), 30);
    }
    gl_test_reset();
}

TEST_F(Sprites, ATranslucentTintLetsTheGroundShowThrough) {
    constexpr int x = 200, y = 150, hw = pic_w / 2;
    for (int alpha : {255, 128, 0}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        gl_test_reset();
        gl_rectfill(screen, 0, 0, 400, 300, makecol(grey.r, grey.g, grey.b));
        gl_pivot_sprite_ex(0, x, y, hw, pic_h, 0, SpriteTint{255, 255, 255, uint8_t(alpha)});
        // Inside the red quarter: red over grey in the share of the alpha.
        const Rgb got = gl_test_pixel(x - hw + 2, y - pic_h + 2);
        const float a = alpha / 255.0f;
        EXPECT_NEAR(got.r, 255 * a + grey.r * (1 - a), 2);
        EXPECT_NEAR(got.g, grey.g * (1 - a), 2);
        EXPECT_NEAR(got.b, grey.b * (1 - a), 2);
    }
}

TEST_F(Sprites, AnUnregisteredBitmapIsEnteredWithTextureZero) {
    BITMAP* stray = create_bitmap_ex(32, 4, 4);
    const uintptr_t key = reinterpret_cast<uintptr_t>(stray);
    gl_draw_sprite(screen, stray, 10, 10);
    ASSERT_EQ(texture.count(key), 1u);
    EXPECT_EQ(texture[key], 0u);
    destroy_bitmap(stray);
}

TEST_F(Sprites, CallsLeaveTheStateTheirCallersRelyOn) {
    gl_draw_sprite_ex(2, 10, 10);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(unsigned(bound), texture[2]);

    struct Case {
        const char* what;
        std::function<void(int)> draw;
    } cases[] = {
        {"rectfill", [](int c) { gl_rectfill(screen, 1, 1, 5, 5, c); }},
        {"rect", [](int c) { gl_rect(screen, 1, 1, 5, 5, c); }},
        {"polygon",
         [](int c) {
             int pts[] = {1, 1, 5, 1, 3, 5};
             gl_polygon(screen, 3, pts, c);
         }},
        {"setcolor", [](int c) { gl_setcolor(c); }},
    };
    for (const Case& c : cases) {
        gl_draw_sprite_ex(0, 10, 10);
        c.draw(makecol(10, 200, 30));
        GLfloat col[4];
        glGetFloatv(GL_CURRENT_COLOR, col);
        EXPECT_EQ(int(col[0] * 255 + 0.5f), 10) << c.what;
        EXPECT_EQ(int(col[1] * 255 + 0.5f), 200) << c.what;
        EXPECT_EQ(int(col[2] * 255 + 0.5f), 30) << c.what;
        if (std::string(c.what) != "setcolor") {
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.what;
        }
    }
}

// Primitives -------------------------------------------------------------------------------

int lit_pixels(int* x0, int* y0, int* x1, int* y1) {
    std::vector<Rgb> px = gl_test_screen();
    int n = 0;
    *x0 = *y0 = 1 << 30;
    *x1 = *y1 = -1;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if (!(px[size_t(y) * SCREEN_W + x] == black)) {
                n++;
                *x0 = std::min(*x0, x);
                *y0 = std::min(*y0, y);
                *x1 = std::max(*x1, x + 1);
                *y1 = std::max(*y1, y + 1);
            }
    return n;
}

TEST(Primitives, RectangleFillsTheSameAreaWhicheverCornersComeFirst) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 20, 15}, {20, 15, 10, 10}, {20, 10, 10, 15}, {10, 15, 20, 10}};
    for (const Case& c : cases) {
        gl_test_reset();
        gl_rectfill(screen, c.x1, c.y1, c.x2, c.y2, makecol(255, 0, 0));
        int x0, y0, x1, y1;
        EXPECT_EQ(lit_pixels(&x0, &y0, &x1, &y1), 50) << c.x1 << "," << c.y1;
        EXPECT_EQ(x0, 10);
        EXPECT_EQ(y0, 10);
        EXPECT_EQ(x1, 20);
        EXPECT_EQ(y1, 15);
        EXPECT_EQ(gl_test_pixel(15, 12), red);
    }
}

TEST(Primitives, RectangleOutlineLeavesTheInsideEmpty) {
    gl_test_reset();
    gl_rect(screen, 100, 100, 140, 130, makecol(0, 255, 0));
    int x0, y0, x1, y1;
    int n = lit_pixels(&x0, &y0, &x1, &y1);
    EXPECT_GT(n, 2 * (40 + 30) - 8);
    EXPECT_LE(n, 2 * (41 + 31));
    EXPECT_GE(x0, 99);
    EXPECT_LE(x1, 142);
    EXPECT_EQ(gl_test_pixel(120, 115), black);
}

TEST(Primitives, PolygonFillsItsCornersAndNoCornersDrawNothing) {
    gl_test_reset();
    int none[] = {0, 0};
    gl_polygon(screen, 0, none, makecol(255, 255, 0));
    int x0, y0, x1, y1;
    EXPECT_EQ(lit_pixels(&x0, &y0, &x1, &y1), 0);

    int tri[] = {100, 100, 200, 100, 100, 200};
    gl_polygon(screen, 3, tri, makecol(255, 255, 0));
    EXPECT_EQ(gl_test_pixel(120, 120), yellow);
    EXPECT_EQ(gl_test_pixel(180, 180), black);
    lit_pixels(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 100);
    EXPECT_EQ(y0, 100);
    EXPECT_LE(x1, 200);
    EXPECT_LE(y1, 200);
}

} // namespace

// Pictures mostly transparent round their ink ------------------------------------------------

// A picture whose ink, a few shapes of several colours, sits off centre in a wide transparent
// margin (as a hill's or a cloud's does), and one that is nothing but mask colour.
class InkedPictures : public testing::Test {
  protected:
    static constexpr int W = 96, H = 64;
    void SetUp() override {
        saved = data;
        inked = create_bitmap_ex(32, W, H);
        clear_to_color(inked, MASK_COLOR_32);
        circlefill(inked, 30, 40, 12, makecol32(200, 40, 40));
        rectfill(inked, 36, 20, 52, 30, makecol32(40, 200, 90));
        putpixel(inked, 60, 12, makecol32(250, 250, 20)); // a lone pixel near the top
        empty = create_bitmap_ex(32, 40, 40);
        clear_to_color(empty, MASK_COLOR_32);
        objects[0] = {inked, DAT_BITMAP, 0, nullptr};
        objects[1] = {empty, DAT_BITMAP, 0, nullptr};
        objects[2] = {nullptr, DAT_END, 0, nullptr};
        data = objects;
        gl_install_textures();
    }
    void TearDown() override {
        data = saved;
        texture.clear();
        destroy_bitmap(inked);
        destroy_bitmap(empty);
    }

    // A ground of many colours for the pictures to blend over.
    static void ground() {
        gl_test_reset();
        for (int y = 0; y < SCREEN_H; y += 20)
            for (int x = 0; x < SCREEN_W; x += 20)
                gl_rectfill(screen, x, y, x + 20, y + 20,
                            makecol(x * 255 / SCREEN_W, y * 255 / SCREEN_H, (x + y) % 256));
    }

    DATAFILE objects[3] = {};
    BITMAP* inked = nullptr;
    BITMAP* empty = nullptr;
    DATAFILE* saved = nullptr;
};

TEST_F(InkedPictures, DrawnOnlyRoundTheirInkTheyLeaveTheSamePixels) {
    // Each call against the same picture drawn through a pivot at no angle, which draws the
    // whole quad: in the middle of the screen, across each edge and corner, and under a
    // scissor of the caller's own, which stays as it was.
    struct Call {
        const char* what;
        std::function<void(int, int)> plain, whole;
    } calls[] = {
        {"by index", [](int x, int y) { gl_draw_sprite_ex(0, x, y); },
         [](int x, int y) { gl_pivot_sprite_ex(0, x - W / 2, y, 0, 0, 0); }},
        {"by index, mirrored", [](int x, int y) { gl_draw_sprite_h_flip_ex(0, x, y); },
         [](int x, int y) { gl_pivot_sprite_h_flip_ex(0, x - W / 2, y, 0, 0, 0); }},
        {"bitmap", [this](int x, int y) { gl_draw_sprite(screen, inked, x, y); },
         [this](int x, int y) { gl_pivot_sprite(screen, inked, x - W / 2, y, 0, 0, 0); }},
        {"bitmap, mirrored", [this](int x, int y) { gl_draw_sprite_h_flip(screen, inked, x, y); },
         [this](int x, int y) { gl_pivot_sprite_h_flip(screen, inked, x - W / 2, y, 0, 0, 0); }},
        {"bitmap, upside down",
         [this](int x, int y) { gl_draw_sprite_v_flip(screen, inked, x, y); },
         [this](int x, int y) { gl_pivot_sprite_v_flip(screen, inked, x - W / 2, y, W, H, 0); }},
    };
    const int places[][2] = {
        {300, 200},           {-40, 250}, {SCREEN_W - 50, 100},          {200, -45},
        {400, SCREEN_H - 20}, {-60, -30}, {SCREEN_W - 30, SCREEN_H - 10}};
    for (const bool ownScissor : {false, true}) {
        for (const Call& c : calls)
            for (const auto& at : places) {
                SCOPED_TRACE(testing::Message() << c.what << " at " << at[0] << "," << at[1]
                                                << (ownScissor ? ", under a scissor" : ""));
                auto draw = [&](const std::function<void(int, int)>& call) {
                    ground();
                    if (ownScissor) {
                        glScissor(at[0] + 20, SCREEN_H - at[1] - 50, 45, 36);
                        glEnable(GL_SCISSOR_TEST);
                    }
                    call(at[0], at[1]);
                    const bool scissorOn = glIsEnabled(GL_SCISSOR_TEST);
                    GLint box[4];
                    glGetIntegerv(GL_SCISSOR_BOX, box);
                    glDisable(GL_SCISSOR_TEST);
                    EXPECT_EQ(scissorOn, ownScissor);
                    if (ownScissor) {
                        EXPECT_EQ(box[0], at[0] + 20);
                    }
                    return gl_test_screen();
                };
                const std::vector<Rgb> want = draw(c.whole);
                EXPECT_TRUE(draw(c.plain) == want);
            }
    }
    // The picture with no ink changes nothing.
    ground();
    const std::vector<Rgb> before = gl_test_screen();
    gl_draw_sprite_ex(1, 100, 100);
    gl_draw_sprite(screen, empty, 300, 300);
    EXPECT_TRUE(gl_test_screen() == before);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

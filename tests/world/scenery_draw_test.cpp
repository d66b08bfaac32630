// The scenery of the shipped levels on screen: a frame shows exactly what drawing every piece
// of scenery would show, also where a picture is only just in view at an edge of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <allegro.h>
#include <alleggl.h>
#include <string>
#include <vector>

#include "gl_support.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

#include "shipped_content.h"

namespace {

// Where on the screen the frame and the reference can differ with the camera at camX, camY:
// only a piece of scenery can be missing or out of turn, so it is the box around every picture
// that reaches the screen (a pixel wider each way for the soft edges of a scaled texture),
// clipped to the screen. Elsewhere both show the same terrain, food and background.
struct ScreenPart {
    int x, y, w, h;
};

ScreenPart scenery_part(const std::vector<Covered>& all, int camX, int camY) {
    int x0 = SCREEN_W, y0 = SCREEN_H, x1 = 0, y1 = 0;
    for (const Covered& c : all)
        if (c.Shows(camX, camY, SCREEN_W, SCREEN_H)) {
            x0 = std::min(x0, std::max(c.left - camX - 1, 0));
            y0 = std::min(y0, std::max(c.top - camY - 1, 0));
            x1 = std::max(x1, std::min(c.right - camX + 1, SCREEN_W));
            y1 = std::max(y1, std::min(c.bottom - camY + 1, SCREEN_H));
        }
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The part's pixels after draw(). Only they are written (a software rasteriser then fills
// only them); what lands on each of them is the same as in a whole frame.
template <typename Draw> std::vector<uint32_t> drawn(const ScreenPart& r, Draw draw) {
    glScissor(r.x, SCREEN_H - r.y - r.h, r.w, r.h);
    glEnable(GL_SCISSOR_TEST);
    gl_test_reset();
    draw();
    glDisable(GL_SCISSOR_TEST);
    return gl_test_region_words(r.x, r.y, r.w, r.h);
}

// Every piece of scenery in the index's order, then the level with no scenery to ask for.
// A piece whose picture misses the screen draws nothing, so only the others are drawn.
void draw_with_all_scenery(Level& lv, const std::vector<Covered>& all, int camX, int camY) {
    for (const Covered& c : all)
        if (c.Shows(camX, camY, SCREEN_W, SCREEN_H))
            c.o->Draw(screen, camX, camY);
    SceneryIndex* const scenery = lv.scenery;
    lv.scenery = nullptr;
    lv.Draw(screen, camX, camY);
    lv.scenery = scenery;
}

} // namespace

TEST(SceneryDraw, PicturesAtTheEdgesOfTheScreenAreDrawnWhole) {
    const ShippedMedia media;
    if (!media.loaded())
        GTEST_SKIP() << "no media at " << media.path;
    const int levels = for_each_shipped_level([](int n, Level& lv) {
        const std::vector<Covered> all = scenery_pictures(lv);
        // Every fifth piece, and the widest and the tallest picture.
        std::vector<const Covered*> pieces;
        const Covered *widest = nullptr, *tallest = nullptr;
        int i = 0;
        for (const Covered& c : all) {
            if (c.Empty())
                continue;
            if (i++ % 5 == 0)
                pieces.push_back(&c);
            if (!widest || c.right - c.left > widest->right - widest->left)
                widest = &c;
            if (!tallest || c.bottom - c.top > tallest->bottom - tallest->top)
                tallest = &c;
        }
        if (widest)
            pieces.insert(pieces.end(), {widest, tallest});
        int compared = 0, wrong = 0;
        for (const Covered* c : pieces) {
            const SceneryPicture* o = c->o;
            // The picture 3 px into the screen at its left, right, top and bottom edge.
            struct Camera {
                const char* edge;
                int camX, camY;
            } cameras[] = {
                {"left", c->right - 3, o->y - SCREEN_H * 2 / 3},
                {"right", c->left - SCREEN_W + 3, o->y - SCREEN_H * 2 / 3},
                {"top", o->x - SCREEN_W / 2, c->bottom - 3},
                {"bottom", o->x - SCREEN_W / 2, c->top - SCREEN_H + 3},
            };
            for (const Camera& cam : cameras) {
                compared++;
                const ScreenPart r = scenery_part(all, cam.camX, cam.camY);
                const std::vector<uint32_t> shown =
                    drawn(r, [&] { lv.Draw(screen, cam.camX, cam.camY); });
                const std::vector<uint32_t> whole =
                    drawn(r, [&] { draw_with_all_scenery(lv, all, cam.camX, cam.camY); });
                if (shown != whole && wrong++ < 3)
                    ADD_FAILURE() << "level " << n << ": picture " << o->picture << " at " << o->x
                                  << ", " << o->y << " at the " << cam.edge << " edge (camera "
                                  << cam.camX << ", " << cam.camY << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << "level " << n << ": " << compared << " views compared";
    });
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

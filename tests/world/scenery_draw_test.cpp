// The scenery of the shipped levels on screen: a frame shows exactly what drawing every piece
// of scenery would show, also where a picture is only just in view at an edge of the screen.
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <list>
#include <string>
#include <vector>

#include "gl_support.h"
#include "shell/Display.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/QuadMap.h"

#include "ShippedContent.h"

namespace {

std::vector<Rgb> frame(Level& lv, int camX, int camY) {
    gl_test_reset();
    lv.Draw(screen, camX, camY);
    return gl_test_screen();
}

// Every piece of scenery in the index's order, then the level with no scenery to ask for.
std::vector<Rgb> frame_with_all_scenery(Level& lv, int camX, int camY) {
    gl_test_reset();
    std::list<Object*> all;
    lv.scenery->CollectAll(&all);
    for (Object* o : all)
        o->Draw(screen, camX, camY);
    QuadMap* const scenery = lv.scenery;
    lv.scenery = nullptr;
    lv.Draw(screen, camX, camY);
    lv.scenery = scenery;
    return gl_test_screen();
}

} // namespace

TEST(SceneryDraw, PicturesAtTheEdgesOfTheScreenAreDrawnWhole) {
    const ShippedMedia media;
    if (!media.loaded())
        GTEST_SKIP() << "no media at " << media.path;
    int levels = 0;
    for (int n = 0; n < 4; n++) {
        Level lv;
        if (!load_shipped_level(n, lv))
            continue;
        levels++;
        std::list<Object*> all;
        lv.scenery->CollectAll(&all);
        // Every fifth piece, and the widest and the tallest picture: a whole-screen frame costs
        // milliseconds here.
        std::vector<const Object*> pieces;
        const Object *widest = nullptr, *tallest = nullptr;
        int i = 0;
        for (const Object* o : all) {
            const BITMAP* b = datafile_bitmap(o->picture);
            if (!b)
                continue;
            if (i++ % 5 == 0)
                pieces.push_back(o);
            if (!widest || b->w > datafile_bitmap(widest->picture)->w)
                widest = o;
            if (!tallest || b->h > datafile_bitmap(tallest->picture)->h)
                tallest = o;
        }
        if (widest)
            pieces.insert(pieces.end(), {widest, tallest});
        int compared = 0, wrong = 0;
        for (const Object* o : pieces) {
            const BITMAP* b = datafile_bitmap(o->picture);
            // The picture 3 px into the screen at its left, right, top and bottom edge.
            const int left = o->x - 32, top = o->y - 64;
            struct Camera {
                const char* edge;
                int camX, camY;
            } cameras[] = {
                {"left", left + b->w - 3, o->y - SCREEN_H * 2 / 3},
                {"right", left - SCREEN_W + 3, o->y - SCREEN_H * 2 / 3},
                {"top", o->x - SCREEN_W / 2, top + b->h - 3},
                {"bottom", o->x - SCREEN_W / 2, top - SCREEN_H + 3},
            };
            for (const Camera& c : cameras) {
                compared++;
                if (frame(lv, c.camX, c.camY) != frame_with_all_scenery(lv, c.camX, c.camY) &&
                    wrong++ < 3)
                    ADD_FAILURE() << "level " << n << ": picture " << o->picture << " at " << o->x
                                  << ", " << o->y << " at the " << c.edge << " edge (camera "
                                  << c.camX << ", " << c.camY << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << "level " << n << ": " << compared << " views compared";
    }
    if (levels == 0)
        GTEST_SKIP() << "no shipped levels in this build";
}

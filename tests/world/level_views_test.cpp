// Each shipped level's opening view and its busiest view, drawn the way the game draws them:
// the sky above the land is not empty, nor covered up. With GRUBBO_SHOTS_DIR set, the views are
// kept there as levelNN_opening.png and levelNN_busiest.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <allegro.h>
#include <cairo.h>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "characters/Pig.h"
#include "gl_support.h"
#include "render/GlCompat.h"
#include "screens/Game.h"
#include "platform/Datafile.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

const Rgb sky{8, 191, 233}; // the game's clear colour

struct View {
    int camX = 0, camY = 0, pigX = 0, things = 0;
};

int ground_at(const Level& lv, int x) {
    return lv.HeightUnder(float(x));
}

// Where the game's camera settles with the pig standing at the start.
View opening_view(const Level& lv) {
    View v;
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    for (int i = 0; i < 50; i++)
        camera_follow(v.camX, v.camY, 0, float(ground_at(lv, 0)), SCREEN_W, SCREEN_H, width);
    return v;
}

// The stretch of the level with the most in one screen: scenery pictures, which are what these
// views are for, count three times as much as food.
View busiest_view(const Level& lv) {
    View best;
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    for (int x = 0; x + SCREEN_W <= width; x += 32) {
        const int pigX = x + SCREEN_W / 3;
        const int camY = ground_at(lv, pigX) - 2 * SCREEN_H / 3;
        std::list<SceneryPicture*> objects;
        lv.scenery->GetObjects(&objects, x - 512, camY - 512, x + SCREEN_W + 512,
                               camY + SCREEN_H + 512);
        int things = 0;
        for (const SceneryPicture* o : objects) {
            const BITMAP* b = static_cast<BITMAP*>(datafile_object(o->picture, DAT_BITMAP));
            if (b && o->x - 32 < x + SCREEN_W && o->x - 32 + b->w > x &&
                o->y - 64 < camY + SCREEN_H && o->y - 64 + b->h > camY)
                things += 3;
        }
        for (const Food* a : lv.food)
            things += a->x >= x && a->x < x + SCREEN_W && a->y >= camY && a->y < camY + SCREEN_H;
        if (things > best.things)
            best = {x, camY, pigX, things};
    }
    return best;
}

void save_png(const std::vector<Rgb>& shot, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SCREEN_W, SCREEN_H);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const Rgb& p = shot[size_t(y) * SCREEN_W + size_t(x)];
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] =
                uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
    cairo_surface_mark_dirty(s);
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(s);
}

// Draws the view with the pig standing in it; the share of the sky above the land (and above
// the grass fringe) that pictures cover.
double draw_view(Level& lv, const View& v, std::vector<Rgb>& shot) {
    gl_test_reset();
    glClearColor(sky.r / 255.f, sky.g / 255.f, sky.b / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    player.Restart();
    player.x = float(v.pigX);
    player.y = float(ground_at(lv, v.pigX));
    lv.Draw(screen, v.camX, v.camY);
    player.Draw(screen, v.camX, v.camY);
    shot = gl_test_screen();
    long above = 0, covered = 0;
    for (int x = 0; x < SCREEN_W; x++) {
        const int line = std::min(SCREEN_H, ground_at(lv, v.camX + x) - v.camY - 14);
        for (int y = 0; y < line; y++) {
            above++;
            covered += !(shot[size_t(y) * SCREEN_W + size_t(x)] == sky);
        }
    }
    return above ? double(covered) / double(above) : 0;
}

} // namespace

TEST(LevelViews, SkyIsNotEmptyInTheOpeningNorInTheBusiestView) {
    const std::string run = GRUBBO_RUN_DIR;
    DATAFILE* const saved = data;
    DATAFILE* media = load_datafile((run + "/media/grubbo.dat").c_str());
    ASSERT_NE(media, nullptr);
    data = media;
    gl_install_textures();
    Level* const savedLevel = level;
    const char* shots = getenv("GRUBBO_SHOTS_DIR");
    for (int n = 0; n < LEVEL_COUNT; n++) {
        char name[32];
        snprintf(name, sizeof name, "level%02d", n);
        SCOPED_TRACE(name);
        Level lv;
        testing::internal::CaptureStdout();
        const bool loaded = lv.Load((run + "/" + name + ".map").c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        level = &lv;
        const struct {
            const char* what;
            View view;
        } views[] = {{"opening", opening_view(lv)}, {"busiest", busiest_view(lv)}};
        for (const auto& v : views) {
            SCOPED_TRACE(v.what);
            std::vector<Rgb> shot;
            const double cover = draw_view(lv, v.view, shot);
            // Clouds, the sun, birds and far hills: a sky with nothing in it was the fault.
            EXPECT_GT(cover, 0.04) << "camX " << v.view.camX;
            EXPECT_LT(cover, 0.6) << "camX " << v.view.camX << ": the sky is hidden";
            if (shots)
                save_png(shot, std::string(shots) + "/" + name + "_" + v.what + ".png");
        }
    }
    level = savedLevel;
    data = saved;
    gl_install_textures(); // the registry forgets the pictures before they are unloaded
    unload_datafile(media);
}

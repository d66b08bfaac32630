// The run directory's shipped levels and media, for tests that look at the real content.
// Include after <gtest/gtest.h>.
#pragma once

#include <allegro.h>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "GameContent.h"
#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

inline std::string shipped_level_path(int n) {
    char name[32];
    snprintf(name, sizeof name, "/level%02d.map", n);
    return std::string(GRUBBO_RUN_DIR) + name;
}

// Loads shipped level n without its progress lines; false when the level was not replaced.
inline bool load_shipped_level(int n, Level& lv) {
    testing::internal::CaptureStdout();
    const bool loaded = lv.Load(shipped_level_path(n).c_str());
    testing::internal::GetCapturedStdout();
    return loaded;
}

// Calls look(n, lv) with each shipped level that loads, n being its number, under a trace
// that names it; returns how many loaded (none: the build has no content).
template <typename Look> int for_each_shipped_level(Look look) {
    int levels = 0;
    for (int n = 0; n < LEVEL_COUNT; n++) {
        Level lv;
        if (!load_shipped_level(n, lv))
            continue;
        levels++;
        SCOPED_TRACE("level " + std::to_string(n));
        look(n, lv);
    }
    return levels;
}

// A piece of scenery and where its picture covers the world, placed as SceneryPicture::Draw places
// it (32 px left of and 64 px above the anchor, at the picture's size): empty for a number that
// names no picture of the loaded datafile.
struct Covered {
    SceneryPicture* o;
    int left, top, right, bottom; // right and bottom exclusive

    bool Empty() const { return left >= right; }
    // Whether any of it falls on a w x h screen whose top left is at camX, camY.
    bool Shows(int camX, int camY, int w, int h) const {
        return !Empty() && left < camX + w && right > camX && top < camY + h && bottom > camY;
    }
};

// Every piece of the level's scenery in the index's order, with where its picture covers.
inline std::vector<Covered> scenery_pictures(const Level& lv) {
    std::list<SceneryPicture*> all;
    lv.scenery->CollectAll(&all);
    std::vector<Covered> out;
    for (SceneryPicture* o : all) {
        const BITMAP* b = datafile_bitmap(o->picture);
        const int left = o->x - 32, top = o->y - 64;
        out.push_back({o, left, top, b ? left + b->w : left, b ? top + b->h : top});
    }
    return out;
}

// The shipped media as the game's datafile, with its textures, while the object lives.
class ShippedMedia {
  public:
    const std::string path = std::string(GRUBBO_RUN_DIR) + "/media/grubbo.dat";

    ShippedMedia() : saved(data), media(load_datafile(path.c_str())) {
        if (media) {
            data = media;
            gl_install_textures();
        }
    }
    ~ShippedMedia() {
        data = saved;
        if (media)
            unload_datafile(media);
    }
    ShippedMedia(const ShippedMedia&) = delete;
    ShippedMedia& operator=(const ShippedMedia&) = delete;

    bool loaded() const { return media != nullptr; }

  private:
    DATAFILE* saved;
    DATAFILE* media;
};

// The run directory's shipped levels and media, for tests that look at the real content.
// Include after <gtest/gtest.h>.
#pragma once

#include <allegro.h>
#include <cstdio>
#include <string>

#include "render/GlCompat.h"
#include "shell/Display.h"
#include "world/Level.h"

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

// The shipped media as the game's datafile, with its textures, while the object lives.
class ShippedMedia {
  public:
    const std::string path = std::string(GRUBBO_RUN_DIR) + "/media/grubbo.dat";

    ShippedMedia() : saved(data), media(load_datafile(path.c_str())) {
        if (media) {
            data = media;
            install_textures();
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

/*
 * Writes ground straight into the global level's column arrays and gives each character test a
 * level of its own. terrain_span changes columns that must already exist, so it comes after
 * terrain_flat and stays within its column count.
 */
#include "terrain.h"

#include <allegro.h>

#include "characters/Pig.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"
#include "world/Level.h"

void terrain_flat(int columns, int height, int kind) {
    level->Reset();
    level->heights.assign(size_t(columns), height);
    level->kinds.assign(size_t(columns), kind);
}

void terrain_span(int first, int last, int height, int kind) {
    for (int i = first; i <= last; i++) {
        level->heights[size_t(i)] = height;
        level->kinds[size_t(i)] = kind;
    }
}

static void release_keys() {
    key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
}

void CharactersTest::SetUp() {
    // Must come before terrain_flat, which writes through the level pointer.
    level = new Level;
    terrain_flat(200, 600);
    player = Pig();
    chaser = Pig(true);
    Pig::lossTime = 0;
    game.playTime = 10;
    activeScreens.clear();
    release_keys();
}

void CharactersTest::TearDown() {
    delete level;
    level = nullptr;
    activeScreens.clear();
    release_keys();
}

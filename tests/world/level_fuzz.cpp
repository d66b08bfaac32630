// libFuzzer target for level files: Load must either refuse the bytes and leave the level as it
// was, or load a level that saves and loads back unchanged, and that a few frames of play (the
// pig running and jumping, the chaser, the food, the camera) survive. Never a crash, leak or
// hang.
#include <algorithm>
#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "characters/Pig.h"
#include "screens/Game.h"
#include "program/FrameLoop.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

#include "level_snapshot.h"
#include "fuzz_support.h"

namespace {

std::string input_path, resave_path;
Level* current = nullptr;

// A short run over the loaded level with held keys: right, with jumps, then back left. The
// steps are long so that the chaser leaves its hold and reaches the pig within the run.
void play_a_little(Level& lv) {
    // No display here, but play reads the screen size (the camera's box, the food's range):
    // a stand-in driver of the game's window size answers SCREEN_W and SCREEN_H meanwhile.
    static GFX_DRIVER window = {};
    window.w = 800;
    window.h = 600;
    gfx_driver = &window;
    level = &lv;
    game.playTime = 0;
    game.camX = game.camY = 0;
    // A fresh game each time: a score summed over thousands of runs would overflow.
    player.score = 0;
    player.Restart();
    chaser.Restart();
    std::vector<int> noKeys;
    game.keys = &noKeys;
    constexpr int frames = 48;
    constexpr float dt = 0.125f; // s
    for (int frame = 0; frame < frames; frame++) {
        key[KEY_RIGHT] = frame < 32;
        key[KEY_LEFT] = frame >= 32;
        key[KEY_SPACE] = (frame / 4) % 2;
        if (game.Update(dt))
            break; // the level was finished or the pig caught: another screen took over
    }
    key[KEY_RIGHT] = key[KEY_LEFT] = key[KEY_SPACE] = 0;
    game.keys = nullptr;
    activeScreens.clear();
    level = nullptr;
    gfx_driver = nullptr; // Allegro's shutdown would call into it
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start("level");
    // Load reports every step on standard output; keep the fuzzer's log readable.
    if (!freopen("/dev/null", "w", stdout))
        abort();
    input_path = fuzz_file("input.map");
    resave_path = fuzz_file("resaved.map");
    current = new Level;
    current->Reset();
    current->Plot(8, 640, GROUND_ICE);
    current->AddFood(4, 600, FOOD_EGG);
    current->AddScenery(4, 640, 29);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz_write(input_path, bytes, size);

    const Snapshot before = snapshot(*current);
    if (!current->Load(input_path.c_str())) {
        fuzz_check(snapshot(*current) == before, "a refused file changed the level");
        return 0;
    }
    // Drawing reaches no display here, but its arithmetic runs over whatever was loaded.
    const int n = int(current->heights.size());
    for (int column : {0, n / 2, n - 1}) {
        const int64_t ground = n > 0 ? current->heights[size_t(std::max(column, 0))] : 0;
        const int camY = int(std::max<int64_t>(ground - 300, INT32_MIN));
        current->Draw(nullptr, column * COLUMN_WIDTH, camY);
    }
    fuzz_check(current->Save(resave_path.c_str()), "a loaded level could not be saved");
    Level back;
    fuzz_check(back.Load(resave_path.c_str()), "a saved level could not be loaded");
    fuzz_check(snapshot(back) == snapshot(*current), "a saved level loads back different");
    play_a_little(back);
    // Once more with the ground moved to the top of the int range, where a height plus an
    // offset overflows: a level file may put it there, and mutations seldom reach it.
    for (int& h : back.heights)
        h = INT32_MIN + int(uint32_t(h) % 512);
    play_a_little(back);
    return 0;
}

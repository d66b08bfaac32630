// libFuzzer target for replay files: parsing must either refuse the bytes with a reason and
// leave what it reads into as it was, or accept a replay that writes back byte for byte and
// plays over a small level without a crash. Each input is tried twice: as it is, and with its
// check value mended, so that mutations reach the checks behind it. Never a crash, leak or hang.
#include <allegro.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "characters/Pig.h"
#include "characters/Replay.h"
#include "screens/Game.h"
#include "world/BinaryIO.h"
#include "world/Level.h"

#include "fuzz_support.h"

namespace {

Level* field = nullptr;
std::string input_path;

// A few frames of the accepted replay over a small level, as the replay screen plays it.
void play_some(const Replay& r) {
    static GFX_DRIVER window = {};
    window.w = 800;
    window.h = 600;
    gfx_driver = &window;
    level = field;
    game.playTime = 0;
    game.foodEaten = 0;
    game.camX = game.camY = 0;
    game.ghost.Stop();
    replay_setup(r);
    player.score = 0; // a score summed over thousands of inputs would overflow
    size_t n = 0;
    for (const ReplayFrame& f : r.frames) {
        if (++n > 400 || game.Play(f) != PigOutcome::Running)
            break;
    }
    level = nullptr;
    gfx_driver = nullptr;
}

void try_bytes(const uint8_t* bytes, size_t size) {
    Replay out;
    out.seed = 12345;
    std::string why;
    if (!replay_parse(bytes, size, out, why)) {
        fuzz_check(!why.empty(), "a refused replay gave no reason");
        fuzz_check(out.seed == 12345 && out.frames.empty(), "a refused replay changed its target");
        return;
    }
    const std::vector<unsigned char> back = replay_bytes(out);
    fuzz_check(back.size() == size && memcmp(back.data(), bytes, size) == 0,
               "an accepted replay writes back different bytes");
    play_some(out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start("replay");
    if (!freopen("/dev/null", "w", stdout))
        abort();
    input_path = fuzz_file("input.replay");
    field = new Level;
    field->Reset();
    for (int x = 0; x < 400; x += COLUMN_WIDTH)
        field->Plot(x, 600 - (x % 97), x % 3 == 0 ? GROUND_ICE : GROUND_GRASS);
    field->AddFood(200, 560, FOOD_EGG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    try_bytes(bytes, size);
    if (size >= 8) {
        std::vector<uint8_t> mended(bytes, bytes + size);
        le32_put(mended.data() + size - 4, int32_t(replay_check_value(mended.data(), size - 4)));
        try_bytes(mended.data(), size);
    }
    // And through the file reader, as the command line reads it.
    fuzz_write(input_path, bytes, size);
    Replay r;
    std::string why;
    replay_read(input_path.c_str(), r, why);
    return 0;
}

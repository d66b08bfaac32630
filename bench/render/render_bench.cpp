// Side by side in one process: a bare 800 x 600 AllegroGL mode set, the same mode set followed by
// the textures of a 60-bitmap datafile and the game's three fonts, and each font on its own.
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "render/GlCompat.h"
#include "render/Text.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"

namespace {

constexpr int bitmap_count = 60;

struct FontFile {
    const char* name;
    int size; // px
};
// The position in this table is the benchmark argument of BM_LoadFont and the slot in loaded, so a
// font added here also needs a larger loaded array, a higher loop limit in
// BM_ModeSetTexturesAndFonts and a wider DenseRange.
constexpr FontFile font_files[] = {{"vinet.ttf", 14}, {"GiddyupStd.ttf", 32}, {"HoboStd.ttf", 18}};

std::string font_path(const FontFile& f) {
    return std::string(GRUBBO_RUN_DIR) + "/fonts/" + f.name;
}

// Pictures about the size of the game's scenery, each with some mask colour.
std::vector<DATAFILE> make_datafile() {
    std::vector<DATAFILE> objects;
    for (int i = 0; i < bitmap_count; i++) {
        // Widths run from 48 to 208 and heights from 40 to 184. As 5 and 7 share no factor, the
        // first 35 sizes all differ, and bitmap 35 is again 48 x 40 like bitmap 0.
        int w = 48 + (i % 5) * 40, h = 40 + (i % 7) * 24;
        BITMAP* b = create_bitmap_ex(32, w, h);
        // Every channel stays within a byte up to the last bitmap: i = 59 gives red 217 and blue
        // 82.
        clear_to_color(b, makecol32(40 + i * 3, 120, 200 - i * 2));
        circlefill(b, w / 2, h / 2, h / 3, MASK_COLOR_32);
        objects.push_back({b, DAT_BITMAP, 0, nullptr});
    }
    // An Allegro datafile has no count, so this DAT_END entry marks where the array stops.
    objects.push_back({nullptr, DAT_END, 0, nullptr});
    return objects;
}

bool open_window() {
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    // Suggested settings are preferences, so a driver that lacks one can still open the window.
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_RENDERMETHOD);
    return set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) == 0;
}

FONT* loaded[3] = {};

void release_fonts() {
    for (FONT*& f : loaded) {
        if (f)
            text_destroy_font(f);
        f = nullptr;
    }
}

void BM_BareModeSet(benchmark::State& state) {
    for (auto _ : state)
        if (!open_window())
            state.SkipWithError("cannot open an OpenGL window");
}

// range(0): 0 textures only, 1 textures and the three fonts.
void BM_ModeSetTexturesAndFonts(benchmark::State& state) {
    const bool fonts = state.range(0) != 0;
    state.SetLabel(fonts ? "textures + fonts" : "textures");
    for (auto _ : state) {
        // Drops the previous pass's fonts while the mode they were loaded under is still set. This
        // is inside the timed loop, so from the second pass on the figure with fonts includes
        // freeing them.
        release_fonts();
        if (!open_window()) {
            state.SkipWithError("cannot open an OpenGL window");
            break;
        }
        gl_install_textures();
        allegro_gl_set_allegro_mode();
        allegro_gl_flip_texture(-1);
        allegro_gl_use_mipmapping(0);
        for (int i = 0; fonts && i < 3; i++)
            loaded[i] = text_load_font(font_path(font_files[i]).c_str(), font_files[i].size);
    }
    // The loop frees fonts only at the start of a pass, so the last pass's set is still held here.
    release_fonts();
}

void BM_LoadFont(benchmark::State& state) {
    const FontFile& f = font_files[state.range(0)];
    state.SetLabel(f.name);
    for (auto _ : state) {
        FONT* font = text_load_font(font_path(f).c_str(), f.size);
        if (!font) {
            state.SkipWithError("font did not load");
            break;
        }
        // Freed inside the loop, so each figure is for a load and a release together.
        text_destroy_font(font);
    }
}

} // namespace

BENCHMARK(BM_BareModeSet)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ModeSetTexturesAndFonts)
    ->Unit(benchmark::kMillisecond)
    ->DenseRange(0, 1)
    ->Iterations(10);
// Repeats the bare mode set after the textured runs, giving a second baseline to hold against the
// first.
BENCHMARK(BM_BareModeSet)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMillisecond)->DenseRange(0, 2)->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (allegro_init() != 0 || install_allegro_gl() != 0) {
        fprintf(stderr, "cannot start Allegro/AllegroGL (is DISPLAY set?)\n");
        return 1;
    }
    set_color_depth(32);
    if (!open_window()) {
        fprintf(stderr, "cannot open an OpenGL window: %s\n", allegro_error);
        return 1;
    }
    text_install();
    // Built after the window is open because makecol32 packs colours in the channel order that the
    // graphics mode sets.
    std::vector<DATAFILE> objects = make_datafile();
    // Points into the vector's own storage, so objects must neither grow nor go away while the
    // benchmarks run.
    data = objects.data();
    // The font loader's progress lines would bury the figures: they go, the figures go to stderr.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

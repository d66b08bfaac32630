#include "render/DisplaySetup.h"

#include <alleggl.h>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/Datafile.h"
#include "platform/Display.h"
#include "platform/Logfile.h"
#include "platform/Pacing.h"
#include "platform/ReadFile.h"
#include "render/GlCompat.h"
#include "render/Text.h"

namespace {

struct FontSlot {
    FONT** font;
    const char* path;
    int size; // px
};
const FontSlot font_slots[] = {
    {&fMenu, "fonts/vinet.ttf", 14},
    {&fTitle, "fonts/GiddyupStd.ttf", 32},
    {&fDialog, "fonts/HoboStd.ttf", 18},
};

// The sky colour (2, 48, 58) at entry 0 fading to black at entry 255, in Allegro's 0..63 scale.
void set_sky_palette() {
    PALETTE pal;
    for (int i = 0; i < PAL_SIZE; i++) {
        pal[i].r = static_cast<unsigned char>(2 - i * 0.03137254901960784 * 0.25);
        pal[i].g = static_cast<unsigned char>(48 - i * 0.7529411764705882 * 0.25);
        pal[i].b = static_cast<unsigned char>(58 - i * 0.9176470588235294 * 0.25);
        pal[i].filler = 0;
    }
    set_palette(pal);
}

} // namespace

void release_fonts() {
    for (const FontSlot& slot : font_slots) {
        if (*slot.font)
            text_destroy_font(*slot.font);
        *slot.font = nullptr;
    }
}

bool setup_screen(bool want_fullscreen) {
    Logfile::log("Setting screen mode...\n");
    // The fonts' textures belong to the context about to be replaced: free them while it lives.
    release_fonts();

    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_RENDERMETHOD);

    bool full = want_fullscreen;
    if (!display_open(full)) {
        full = !full;
        if (!display_open(full)) {
            Logfile::log("Couldn't create a window at all!\n");
            fatal_error("FATAL ERROR: Could not create a window.");
        }
    }
    if (full)
        Logfile::log("Using fullscreen %dx%d mode.\n", fs_w, fs_h);
    else
        Logfile::log("Using windowed %dx%d mode.\n", win_w, win_h);

    set_sky_palette();

    // The datafile is kept over a display change while the file is the one loaded; one
    // written or replaced since is loaded and checked again.
    if (data && !datafile_unchanged()) {
        printf("Unloading datafile at 0x%" PRIxPTR "\n", reinterpret_cast<uintptr_t>(data));
        unload_datafile(data);
        data = nullptr;
    }
    if (!data) {
        data = datafile_load_checked();
        // The title shows no pictures: their textures wait for the first one drawn, and the
        // pixels the file gives again then.
        datafile_release_pixels(data);
    }
    gl_install_textures_on_first_draw();

    allegro_gl_set_allegro_mode();
    allegro_gl_flip_texture(-1);
    allegro_gl_use_mipmapping(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glClearColor(0.03125f, 0.75f, 0.9140625f, 0.0f);

    for (const FontSlot& slot : font_slots) {
        // FreeType opens the file by its name and would wait on a FIFO for ever.
        std::string why;
        if (!readfile_check(slot.path, why))
            fatal_error("FATAL ERROR: Could not load the font \"%s\": %s.", slot.path, why.c_str());
        *slot.font = text_load_font(slot.path, slot.size);
        if (!*slot.font)
            fatal_error("FATAL ERROR: Could not load the font \"%s\".", slot.path);
    }
    pacing_setup_display();
    display_start_frames();
    // What really opened, whoever asked: a refused full-screen size leaves a window.
    display_fullscreen = full;
    return full;
}

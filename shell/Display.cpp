#include "shell/Display.h"

#include <alleggl.h>
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "render/GlCompat.h"
#include "render/fudgefont.h"
#include "shell/DatafileCheck.h"
#include "shell/Logfile.h"
#include "shell/Pacing.h"

namespace {

constexpr const char* DATAFILE_PATH = "media/grubbo.dat";
constexpr float UNKNOWN_RATIO = 4.0f / 3.0f; // stored as 1.3333334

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

// Saves bmp to filename through a temporary file beside it, renamed over the old file once
// complete: whoever reads the file (a viewer, the end-to-end tests) never sees it half-written.
// The temporary name keeps the extension, from which Allegro picks the file type, and holds the
// process id, so two games writing into one folder never share it. False when nothing was saved.
bool save_bitmap_atomically(const char* filename, BITMAP* bmp) {
    const std::string path = filename;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const size_t stem_end =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path.size()
                                                                                  : dot;
    const std::string temp =
        path.substr(0, stem_end) + ".part" + std::to_string(getpid()) + path.substr(stem_end);
    // errno survives the clean-up, so the caller can say why nothing was saved.
    if (save_bitmap(temp.c_str(), bmp, nullptr) != 0) {
        const int error = errno;
        remove(temp.c_str());
        errno = error;
        return false;
    }
    if (rename(temp.c_str(), filename) != 0) {
        const int error = errno;
        remove(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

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

// Opens one kind of display; true when it is up.
bool open_mode(bool full) {
    if (full)
        return set_gfx_mode(GFX_OPENGL_FULLSCREEN, fs_w, fs_h, 0, 0) == 0;
    return set_gfx_mode(GFX_OPENGL_WINDOWED, win_w, win_h, 0, 0) == 0;
}

// The media datafile, checked before and after loading; ends the program when it is damaged,
// cannot be loaded or does not hold what the game reads. Checked on every loading: the file may
// have been replaced since the last one.
DATAFILE* load_checked_datafile() {
    std::string why;
    if (!datafile_check_file(DATAFILE_PATH, why))
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\": %s.",
                    DATAFILE_PATH, why.c_str());
    DATAFILE* d = load_datafile(DATAFILE_PATH);
    if (!d)
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\".",
                    DATAFILE_PATH);
    if (!datafile_check_contents(d, why))
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\": %s.",
                    DATAFILE_PATH, why.c_str());
    return d;
}

} // namespace

ScreenShape screen_shape(int mode, int dw, int dh, float desktop_ratio) {
    ScreenShape s{800, 600, dw, dh};
    switch (mode) {
    case 1:
        s = {960, 600, int(8LL * dh / 5), dh};
        break;
    case 2:
        s = {800, 1280, dw, int(8LL * dw / 5)};
        break;
    default:
        // The single-precision ratio against 4/3 in double: a 4:3 desktop takes the first branch.
        if (desktop_ratio > 4.0 / 3.0)
            s = {800, 600, int(dh * double(desktop_ratio)), dh};
        else
            s = {800, 600, dw, int(dw / double(desktop_ratio))};
        break;
    }
    if (dw <= 0 || dh <= 0) {
        s.fs_w = s.win_w;
        s.fs_h = s.win_h;
    }
    return s;
}

void apply_screen_shape(int mode) {
    const ScreenShape s = screen_shape(mode, dw, dh, desktop_ratio);
    win_w = s.win_w;
    win_h = s.win_h;
    fs_w = s.fs_w;
    fs_h = s.fs_h;
}

void get_video_info() {
    int depth = desktop_color_depth();
    if (depth <= 0) // -1 or 0: the system cannot tell
        depth = 32;
    set_color_depth(depth);
    printf("%d bpp used.\n", depth);

    desktop_res_status = get_desktop_resolution(&dw, &dh);
    if (desktop_res_status == 0 && dw > 0 && dh > 0) {
        fs_w = dw;
        fs_h = dh;
        desktop_ratio = float(dw) / float(dh);
    } else {
        fs_w = 800;
        fs_h = 600;
        desktop_ratio = UNKNOWN_RATIO;
    }
    win_w = 800;
    win_h = 600;
}

void release_fonts() {
    for (const FontSlot& slot : font_slots) {
        if (*slot.font)
            my_destroy_font(*slot.font);
        *slot.font = nullptr;
    }
}

int setup_screen(int want_fullscreen) {
    Logfile::log("Setting screen mode...\n");
    // The fonts' textures belong to the context about to be replaced: free them while it lives.
    release_fonts();

    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_RENDERMETHOD);

    const bool first_full = want_fullscreen != 0;
    bool full = first_full;
    if (!open_mode(full)) {
        full = !full;
        if (!open_mode(full)) {
            Logfile::log("Couldn't create a window at all!\n");
            fatal_error("FATAL ERROR: Could not create a window.");
        }
    }
    if (full)
        Logfile::log("Using fullscreen %dx%d mode.\n", fs_w, fs_h);
    else
        Logfile::log("Using windowed %dx%d mode.\n", win_w, win_h);

    set_sky_palette();

    if (data) {
        printf("Unloading datafile at 0x%" PRIxPTR "\n", reinterpret_cast<uintptr_t>(data));
        unload_datafile(data);
        data = nullptr;
    }
    data = load_checked_datafile();
    // The title shows no pictures: their textures wait for the first one drawn, and the
    // pixels the file gives again then.
    datafile_release_pixels(data);
    install_textures_on_first_draw();

    allegro_gl_set_allegro_mode();
    allegro_gl_flip_texture(-1);
    allegro_gl_use_mipmapping(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glClearColor(0.03125f, 0.75f, 0.9140625f, 0.0f);

    for (const FontSlot& slot : font_slots) {
        *slot.font = my_load_font(slot.path, slot.size);
        if (!*slot.font)
            fatal_error("FATAL ERROR: Could not load the font \"%s\".", slot.path);
    }
    pacing_setup_display();
    // What really opened, whoever asked: a refused full-screen size leaves a window.
    fullscreen = full ? -1 : 0;
    return fullscreen;
}

bool save_screenshot(const char* filename) {
    const int w = SCREEN_W, h = SCREEN_H;
    std::unique_ptr<BITMAP, void (*)(BITMAP*)> bmp(create_bitmap_ex(32, w, h), destroy_bitmap);
    if (!bmp)
        return false;
    std::unique_ptr<unsigned char, void (*)(void*)> buffer(
        static_cast<unsigned char*>(malloc(size_t(w) * h * 4)), free);
    if (!buffer)
        return false;

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.get());

    // OpenGL rows run bottom-up; Allegro's 32-bit layout is R, G, B, A under AllegroGL too.
    const size_t row_bytes = size_t(w) * 4;
    for (int y = 0; y < h; y++) {
        const unsigned char* src = buffer.get() + size_t(h - 1 - y) * row_bytes;
        std::copy(src, src + row_bytes, bmp->line[y]);
    }
    return save_bitmap_atomically(filename, bmp.get());
}

void fatal_error(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    puts(message);
    fflush(stdout);
    allegro_message("%s", message);
    allegro_exit();
    exit(-1);
}

void datafile_release_pixels(DATAFILE* d) {
    for (int i = 0; d && d[i].type != DAT_END; i++) {
        BITMAP* b = static_cast<BITMAP*>(d[i].dat);
        if (d[i].type != DAT_BITMAP || !b || !is_memory_bitmap(b) || is_sub_bitmap(b))
            continue;
        // A memory bitmap's pixels are one block of their own beside the bitmap, which
        // destroy_bitmap frees only when it is still there.
        free(b->dat);
        b->dat = nullptr;
        for (int y = 0; y < b->h; y++)
            b->line[y] = nullptr;
    }
}

bool bitmap_has_pixels(const void* bitmap) {
    return bitmap && static_cast<const BITMAP*>(bitmap)->dat;
}

DATAFILE* datafile_reload_pixels() {
    return load_checked_datafile();
}

void* datafile_object(int index, int type) {
    if (!data || index < 0)
        return nullptr;
    for (int i = 0; i <= index; i++)
        if (data[i].type == DAT_END)
            return nullptr;
    return data[index].type == type ? data[index].dat : nullptr;
}

BITMAP* datafile_bitmap(int index) {
    return static_cast<BITMAP*>(datafile_object(index, DAT_BITMAP));
}

SAMPLE* datafile_sample(int index) {
    return static_cast<SAMPLE*>(datafile_object(index, DAT_SAMPLE));
}

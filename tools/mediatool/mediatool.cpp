// Build-time media tool.
//   mediatool build ASSETS_DIR OUT.dat   render every picture and sound of the manifest
//   mediatool sheet DATAFILE MANIFEST OUT.png [NAME...]   a contact sheet of every picture (or
//       of the pictures named), for review:
//       scenery stands beside the pig at the same scale, on the game's sky colour
#include <allegro.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DatafileWriter.h"
#include "Media.h"
#include "Sfx.h"

namespace {

int build(const std::string& assets, const std::string& out) {
    std::vector<MediaEntry> entries;
    std::string error;
    if (!media_read_manifest(assets + "/manifest.txt", entries, error)) {
        fprintf(stderr, "mediatool: %s\n", error.c_str());
        return 1;
    }
    DatafileWriter writer;
    for (const MediaEntry& e : entries) {
        bool ok;
        if (e.sample) {
            const SfxSample s = sfx_synth(e.name);
            if (s.data.empty()) {
                fprintf(stderr, "mediatool: no sound is made for %s\n", e.name.c_str());
                return 1;
            }
            ok = writer.AddSample(e.name, s.freq, s.data);
        } else {
            const MediaSource src = media_source_for(e.name);
            MediaPicture pic;
            if (!media_render_svg(assets + "/" + src.file, src.layer, pic, error)) {
                fprintf(stderr, "mediatool: %s\n", error.c_str());
                return 1;
            }
            ok = writer.AddBitmap(e.name, pic.width, pic.height, pic.pixels);
        }
        if (!ok) {
            fprintf(stderr, "mediatool: %s\n", writer.Error().c_str());
            return 1;
        }
    }
    if (!writer.Write(out)) {
        fprintf(stderr, "mediatool: %s\n", writer.Error().c_str());
        return 1;
    }
    printf("mediatool: wrote %d objects to %s\n", writer.Count(), out.c_str());
    return 0;
}

constexpr int sheet_scale = 2;      // each picture pixel becomes a 2 x 2 block
constexpr int sheet_width = 1800;   // px; cells flow left to right in rows
constexpr int sheet_pad = 12;       // px around each cell
constexpr int sheet_label = 20;     // px of text under each cell
constexpr int sheet_min_cell = 150; // px, room for the label
constexpr int sheet_pig = 11;       // the standing pig, drawn beside every scenery picture

// Food, portraits and pig frames are shown alone; every other picture is scenery.
bool sheet_is_scenery(int index) {
    return index < 4 || index > 22;
}

void sheet_draw_bitmap(cairo_t* cr, const BITMAP* bmp, int ox, int oy) {
    BITMAP* b = const_cast<BITMAP*>(bmp);
    const int mask = bitmap_mask_color(b);
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) {
            const int p = getpixel(b, x, y);
            if (p == mask)
                continue;
            cairo_set_source_rgb(cr, getr32(p) / 255.0, getg32(p) / 255.0, getb32(p) / 255.0);
            cairo_rectangle(cr, ox + x * sheet_scale, oy + y * sheet_scale, sheet_scale,
                            sheet_scale);
            cairo_fill(cr);
        }
}

struct SheetCell {
    int index;
    int x, y, w, h; // the drawing area, without the label
};

// A contact sheet at true relative scale: every scenery picture stands on a ground line beside
// the pig, so a barn that looks no bigger than the hero shows at once.
int sheet(const std::string& dat, const std::string& manifest, const std::string& out,
          const std::vector<std::string>& only) {
    std::vector<MediaEntry> entries;
    std::string error;
    if (!media_read_manifest(manifest, entries, error)) {
        fprintf(stderr, "mediatool: %s\n", error.c_str());
        return 1;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "mediatool: cannot start Allegro\n");
        return 1;
    }
    set_color_depth(32);
    DATAFILE* data = load_datafile(dat.c_str());
    if (!data) {
        fprintf(stderr, "mediatool: cannot load %s\n", dat.c_str());
        return 1;
    }
    int count = 0;
    while (data[count].type != DAT_END)
        ++count;
    const BITMAP* pig = sheet_pig < count && data[sheet_pig].type == DAT_BITMAP
                            ? static_cast<BITMAP*>(data[sheet_pig].dat)
                            : nullptr;
    std::vector<SheetCell> cells;
    std::vector<int> rowHeights;
    int x = 0, y = 0, rowH = 0;
    for (int i = 0; i < count; ++i) {
        if (data[i].type != DAT_BITMAP)
            continue;
        const char* objName = get_datafile_property(&data[i], DAT_ID('N', 'A', 'M', 'E'));
        if (!only.empty() && std::find(only.begin(), only.end(), objName) == only.end())
            continue;
        const BITMAP* bmp = static_cast<BITMAP*>(data[i].dat);
        int w = bmp->w, h = bmp->h;
        if (pig && sheet_is_scenery(i)) {
            w += pig->w + 6;
            h = std::max(h, pig->h);
        }
        w = std::max(sheet_min_cell, w * sheet_scale + 2 * sheet_pad);
        h = h * sheet_scale + 2 * sheet_pad;
        if (x > 0 && x + w > sheet_width) {
            rowHeights.push_back(rowH);
            x = 0;
            y += rowH + sheet_label;
            rowH = 0;
        }
        cells.push_back({i, x, y, w, h});
        x += w;
        rowH = std::max(rowH, h);
    }
    rowHeights.push_back(rowH);
    const int height = y + rowH + sheet_label;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet_width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    size_t row = 0;
    for (size_t n = 0; n < cells.size(); ++n) {
        const SheetCell& c = cells[n];
        if (n > 0 && c.y != cells[n - 1].y)
            ++row;
        const int cellH = rowHeights[row];
        const BITMAP* bmp = static_cast<BITMAP*>(data[c.index].dat);
        // The sky colour of the game behind, so pictures are seen as they will be.
        cairo_set_source_rgb(cr, 0x08 / 255.0, 0xbf / 255.0, 0xe9 / 255.0);
        cairo_rectangle(cr, c.x + 2, c.y + 2, c.w - 4, cellH - 4);
        cairo_fill(cr);
        const int ground = c.y + cellH - sheet_pad; // every picture's bottom row stands here
        int ox = c.x + sheet_pad;
        if (pig && sheet_is_scenery(c.index)) {
            sheet_draw_bitmap(cr, pig, ox, ground - pig->h * sheet_scale);
            ox += (pig->w + 6) * sheet_scale;
        }
        sheet_draw_bitmap(cr, bmp, ox, ground - bmp->h * sheet_scale);
        if (sheet_is_scenery(c.index)) {
            cairo_set_source_rgb(cr, 0.0, 0.73, 0.09);
            cairo_rectangle(cr, c.x + 2, ground, c.w - 4, 2);
            cairo_fill(cr);
        }
        const char* name = get_datafile_property(&data[c.index], DAT_ID('N', 'A', 'M', 'E'));
        const std::string label = std::to_string(c.index) + " " + name + " " +
                                  std::to_string(bmp->w) + "x" + std::to_string(bmp->h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, c.x + 6, c.y + cellH + 14);
        cairo_show_text(cr, label.c_str());
    }
    const cairo_status_t status = cairo_surface_write_to_png(surface, out.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    unload_datafile(data);
    // Let cairo and fontconfig drop their caches so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "mediatool: cannot write %s: %s\n", out.c_str(),
                cairo_status_to_string(status));
        return 1;
    }
    printf("mediatool: contact sheet of %zu pictures in %s\n", cells.size(), out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc == 4)
        return build(argv[2], argv[3]);
    if (mode == "sheet" && argc >= 5)
        return sheet(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    fprintf(stderr, "usage: mediatool build ASSETS_DIR OUT.dat\n"
                    "       mediatool sheet DATAFILE MANIFEST OUT.png [NAME...]\n");
    return 2;
}

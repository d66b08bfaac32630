// Build-time media tool.
//   mediatool build ASSETS_DIR OUT.dat   render every picture and sound of the manifest
//   mediatool sheet DATAFILE MANIFEST OUT.png   a contact sheet of every picture, for review
#include <allegro.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cerrno>
#include <cstdio>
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

constexpr int sheet_scale = 3;          // each picture pixel becomes a 3 x 3 block
constexpr int sheet_cell = 64 * 3 + 16; // px, one cell per picture
constexpr int sheet_label = 22;         // px of text under each cell
constexpr int sheet_columns = 8;

int sheet(const std::string& dat, const std::string& manifest, const std::string& out) {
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
    std::vector<int> pictures;
    for (int i = 0; data[i].type != DAT_END; ++i)
        if (data[i].type == DAT_BITMAP)
            pictures.push_back(i);
    const int rows = (int(pictures.size()) + sheet_columns - 1) / sheet_columns;
    const int width = sheet_columns * sheet_cell;
    const int height = rows * (sheet_cell + sheet_label);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13);
    for (size_t n = 0; n < pictures.size(); ++n) {
        const int index = pictures[n];
        const BITMAP* bmp = static_cast<BITMAP*>(data[index].dat);
        const int cx = int(n % sheet_columns) * sheet_cell;
        const int cy = int(n / sheet_columns) * (sheet_cell + sheet_label);
        const int ox = cx + (sheet_cell - bmp->w * sheet_scale) / 2;
        const int oy = cy + (sheet_cell - bmp->h * sheet_scale) / 2;
        const int mask = bitmap_mask_color(const_cast<BITMAP*>(bmp));
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const int p = getpixel(const_cast<BITMAP*>(bmp), x, y);
                if (p == mask) {
                    const bool dark = ((x / 4) + (y / 4)) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.62 : 0.8, dark ? 0.62 : 0.8,
                                         dark ? 0.66 : 0.84);
                } else {
                    cairo_set_source_rgb(cr, getr32(p) / 255.0, getg32(p) / 255.0,
                                         getb32(p) / 255.0);
                }
                cairo_rectangle(cr, ox + x * sheet_scale, oy + y * sheet_scale, sheet_scale,
                                sheet_scale);
                cairo_fill(cr);
            }
        const char* name = get_datafile_property(&data[index], DAT_ID('N', 'A', 'M', 'E'));
        const std::string label = std::to_string(index) + " " + name + " " +
                                  std::to_string(bmp->w) + "x" + std::to_string(bmp->h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, cx + 6, cy + sheet_cell + 14);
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
    printf("mediatool: contact sheet of %zu pictures in %s\n", pictures.size(), out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc == 4)
        return build(argv[2], argv[3]);
    if (mode == "sheet" && argc == 5)
        return sheet(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: mediatool build ASSETS_DIR OUT.dat\n"
                    "       mediatool sheet DATAFILE MANIFEST OUT.png\n");
    return 2;
}

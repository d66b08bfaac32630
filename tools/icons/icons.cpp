// Renders the game's icon picture (an SVG) into square PNGs, one per size, for the launcher:
//   grubbo_icons PICTURE.svg OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/grubbo.png
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool render(RsvgHandle* svg, int size, const std::string& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(size), double(size)};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
    if (!ok) {
        fprintf(stderr, "grubbo_icons: %s\n", error ? error->message : "cannot render");
        g_clear_error(&error);
    }
    cairo_destroy(cr);
    if (ok && cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "grubbo_icons: cannot write %s\n", out.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: grubbo_icons PICTURE.svg OUTDIR SIZE...\n");
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
    if (!svg) {
        fprintf(stderr, "grubbo_icons: %s: %s\n", argv[1], error ? error->message : "unreadable");
        g_clear_error(&error);
        return 1;
    }
    int status = 0;
    for (int i = 3; i < argc && status == 0; i++) {
        const int size = atoi(argv[i]);
        if (size < 16 || size > 1024) {
            fprintf(stderr, "grubbo_icons: size %s is not between 16 and 1024\n", argv[i]);
            status = 2;
            break;
        }
        const std::string dir =
            std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size);
        if (mkdir(argv[2], 0755) != 0 && errno != EEXIST)
            status = 1;
        else if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            status = 1;
        if (status != 0) {
            fprintf(stderr, "grubbo_icons: cannot make %s: %s\n", dir.c_str(), strerror(errno));
            break;
        }
        if (!render(svg, size, dir + "/grubbo.png"))
            status = 1;
    }
    g_object_unref(svg);
    return status;
}

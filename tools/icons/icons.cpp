// Renders the game's icon picture (an SVG) for the launcher and for the game's own window:
//   grubbo_icons PICTURE.svg OUTDIR SIZE...      writes OUTDIR/SIZExSIZE/grubbo.png
//   grubbo_icons --window PICTURE.svg OUT.cpp    writes the window icon as C++ source: an XPM
//                                                (what Allegro gives the window manager) and
//                                                the ARGB sizes of _NET_WM_ICON
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Sizes of the window icon, px: the XPM one, and every size _NET_WM_ICON offers a dock.
constexpr int XPM_SIZE = 48;
constexpr int WINDOW_SIZES[] = {16, 32, 48, 64};

// The picture rendered into a square cairo surface; null (after a message) when it cannot be.
cairo_surface_t* render_surface(RsvgHandle* svg, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(size), double(size)};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!ok) {
        fprintf(stderr, "grubbo_icons: %s\n", error ? error->message : "cannot render");
        g_clear_error(&error);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

bool render_png(RsvgHandle* svg, int size, const std::string& out) {
    cairo_surface_t* surface = render_surface(svg, size);
    if (!surface)
        return false;
    bool ok = true;
    if (cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "grubbo_icons: cannot write %s\n", out.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    return ok;
}

// The pixels as straight (not premultiplied) 0xAARRGGBB, row by row.
std::vector<uint32_t> render_argb(RsvgHandle* svg, int size) {
    cairo_surface_t* surface = render_surface(svg, size);
    if (!surface)
        return {};
    std::vector<uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < size; x++) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            if (a > 0) {
                out = a << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (p >> shift) & 0xFF;
                    out |= std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
                }
            }
            pixels.push_back(out);
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

// XPM's colour keys: printable characters other than the quote and the backslash.
const char KEY_CHARS[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-./:;<=>?@[]^_{|}~";
constexpr int KEY_COUNT = sizeof KEY_CHARS - 1;

std::string xpm_key(int index, int width) {
    std::string key;
    for (int i = 0; i < width; i++, index /= KEY_COUNT)
        key += KEY_CHARS[index % KEY_COUNT];
    return key;
}

// An XPM of the pixels: half-transparent pixels become the transparent colour "None", the others
// opaque. One string of the array per line of C++.
std::vector<std::string> xpm_lines(const std::vector<uint32_t>& pixels, int size) {
    std::map<uint32_t, int> colours; // opaque 0xRRGGBB -> key index; key 0 is "None"
    for (uint32_t p : pixels)
        if ((p >> 24) >= 128)
            colours.emplace(p & 0xFFFFFF, 0);
    int next = 1;
    for (auto& entry : colours)
        entry.second = next++;
    int width = 1;
    for (long keys = KEY_COUNT; keys < next; keys *= KEY_COUNT)
        width++;
    std::vector<std::string> lines;
    char line[64];
    snprintf(line, sizeof line, "%d %d %d %d", size, size, next, width);
    lines.push_back(line);
    lines.push_back(xpm_key(0, width) + " c None");
    for (const auto& entry : colours) {
        snprintf(line, sizeof line, " c #%06X", unsigned(entry.first));
        lines.push_back(xpm_key(entry.second, width) + line);
    }
    for (int y = 0; y < size; y++) {
        std::string row;
        for (int x = 0; x < size; x++) {
            const uint32_t p = pixels[size_t(y) * size + x];
            row += xpm_key((p >> 24) >= 128 ? colours[p & 0xFFFFFF] : 0, width);
        }
        lines.push_back(row);
    }
    return lines;
}

bool write_window_icon(RsvgHandle* svg, const char* out_path) {
    FILE* out = fopen(out_path, "w");
    if (!out) {
        fprintf(stderr, "grubbo_icons: cannot write %s: %s\n", out_path, strerror(errno));
        return false;
    }
    fputs("// Made by tools/icons from the game's icon picture: do not edit.\n"
          "#include \"platform/WindowIcon.h\"\n\n",
          out);
    const std::vector<uint32_t> xpm_pixels = render_argb(svg, XPM_SIZE);
    bool ok = !xpm_pixels.empty();
    if (ok) {
        const std::vector<std::string> lines = xpm_lines(xpm_pixels, XPM_SIZE);
        fprintf(out, "static const char* const xpm[] = {\n");
        for (const std::string& line : lines)
            fprintf(out, "    \"%s\",\n", line.c_str());
        fprintf(out, "};\nconst char* const* const window_icon_xpm = xpm;\n\n");
    }
    size_t words = 0;
    fprintf(out, "static const unsigned long argb[] = {\n");
    for (int size : WINDOW_SIZES) {
        const std::vector<uint32_t> pixels = ok ? render_argb(svg, size) : std::vector<uint32_t>();
        if (pixels.empty()) {
            ok = false;
            break;
        }
        fprintf(out, "    %d, %d,", size, size);
        for (size_t i = 0; i < pixels.size(); i++)
            fprintf(out, "%s0x%08X,", i % 8 == 0 ? "\n    " : " ", unsigned(pixels[i]));
        fputc('\n', out);
        words += 2 + pixels.size();
    }
    fprintf(out,
            "};\nconst unsigned long* const window_icon_argb = argb;\n"
            "const unsigned long window_icon_argb_words = %zu;\n",
            words);
    if (fclose(out) != 0 || !ok) {
        fprintf(stderr, "grubbo_icons: cannot write %s\n", out_path);
        remove(out_path);
        return false;
    }
    return true;
}

RsvgHandle* open_picture(const char* path) {
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(path, &error);
    if (!svg) {
        fprintf(stderr, "grubbo_icons: %s: %s\n", path, error ? error->message : "unreadable");
        g_clear_error(&error);
    }
    return svg;
}

int write_pngs(RsvgHandle* svg, const char* outdir, int count, char** sizes) {
    for (int i = 0; i < count; i++) {
        const int size = atoi(sizes[i]);
        if (size < 16 || size > 1024) {
            fprintf(stderr, "grubbo_icons: size %s is not between 16 and 1024\n", sizes[i]);
            return 2;
        }
        const std::string dir =
            std::string(outdir) + "/" + std::to_string(size) + "x" + std::to_string(size);
        if ((mkdir(outdir, 0755) != 0 && errno != EEXIST) ||
            (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)) {
            fprintf(stderr, "grubbo_icons: cannot make %s: %s\n", dir.c_str(), strerror(errno));
            return 1;
        }
        if (!render_png(svg, size, dir + "/grubbo.png"))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool window = argc == 4 && strcmp(argv[1], "--window") == 0;
    if (!window && (argc < 4 || argv[1][0] == '-')) {
        fprintf(stderr, "usage: grubbo_icons PICTURE.svg OUTDIR SIZE...\n"
                        "       grubbo_icons --window PICTURE.svg OUT.cpp\n");
        return 2;
    }
    RsvgHandle* svg = open_picture(argv[window ? 2 : 1]);
    if (!svg)
        return 1;
    const int status = window ? (write_window_icon(svg, argv[3]) ? 0 : 1)
                              : write_pngs(svg, argv[2], argc - 3, argv + 3);
    g_object_unref(svg);
    return status;
}

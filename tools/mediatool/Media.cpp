/*
 * Turns manifest lines into numbered entries, and a bitmap's name into the pixels a datafile
 * stores. The caller reads the manifest, asks for the drawing that belongs to a name, and passes
 * that file and layer to the renderer, which sends each pixel through the mask rule. The functions
 * share no state, and those that can fail return false with a message in error.
 */
#include "Media.h"

#include <cairo.h>
#include <cctype>
#include <cmath>
#include <fstream>
#include <librsvg/rsvg.h>
#include <memory>
#include <set>
#include <sstream>

bool media_read_manifest(const std::string& path, std::vector<MediaEntry>& out,
                         std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Entries gather in a local list and move to out only at the end, so a bad line leaves the
    // caller's list as it was.
    std::vector<MediaEntry> entries;
    std::set<std::string> names;
    std::string line;
    for (int lineno = 1; std::getline(in, line); ++lineno) {
        // Counting the carriage return as blank lets files with CRLF line ends pass. A # starts a
        // comment only as the first character that isn't blank.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string index, kind, name;
        fields >> index >> kind >> name;
        const std::string where = path + ":" + std::to_string(lineno) + ": ";
        if (name.empty()) {
            error = where + "expected \"index kind NAME description\"";
            return false;
        }
        // The expected index is the number of entries so far, so comments and blank lines don't
        // count. The comparison is on text: "03" is refused where 3 is due.
        if (index != std::to_string(entries.size())) {
            error = where + "index " + index + " where " + std::to_string(entries.size()) +
                    " comes next";
            return false;
        }
        if (kind != "bitmap" && kind != "sample") {
            error = where + "kind \"" + kind + "\" is neither bitmap nor sample";
            return false;
        }
        if (!names.insert(name).second) {
            error = where + "NAME " + name + " is used twice";
            return false;
        }
        MediaEntry e;
        e.index = int(entries.size());
        e.sample = kind == "sample";
        e.name = name;
        entries.push_back(e);
    }
    if (entries.empty()) {
        error = path + ": no entries";
        return false;
    }
    out = std::move(entries);
    return true;
}

// Cairo stores colours multiplied by alpha, so they are divided back with rounding. For
// 0x80400000, alpha is 128 and red 64: (64 * 255 + 64) / 128 = 128, giving 0x800000. The early
// return for low alpha also rules out a division by zero.
uint32_t media_mask_pixel(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a < 128)
        return media_mask;
    auto unpremultiply = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    const uint32_t rgb = unpremultiply(argb >> 16 & 0xff) << 16 |
                         unpremultiply(argb >> 8 & 0xff) << 8 | unpremultiply(argb & 0xff);
    return rgb == media_mask ? 0xfe00ff : rgb;
}

// Exactly PIG and two digits selects a layer, so PIG07 gives layer PIG07 of pig.svg, while PIG7
// would give pig7.svg. Whether the file or layer exists shows only when it is rendered.
MediaSource media_source_for(const std::string& name) {
    if (name.size() == 5 && name.compare(0, 3, "PIG") == 0 && isdigit((unsigned char)name[3]) &&
        isdigit((unsigned char)name[4]))
        return {"pig.svg", name};
    std::string file;
    for (char c : name)
        file += char(tolower((unsigned char)c));
    return {file + ".svg", ""};
}

bool media_render_svg(const std::string& path, const std::string& layer, MediaPicture& out,
                      std::string& error) {
    GError* gerr = nullptr;
    // The handle is released on every return path, as are the surface and context below.
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> svg(
        rsvg_handle_new_from_file(path.c_str(), &gerr), g_object_unref);
    if (!svg) {
        error = path + ": " + (gerr ? gerr->message : "cannot read");
        if (gerr)
            g_error_free(gerr);
        return false;
    }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg.get(), &w, &h) || w < 1 || h < 1) {
        error = path + ": needs a width and height in pixels";
        return false;
    }
    // Fractional sizes round to whole pixels, 63.5 to 64, and the viewport takes the rounded size
    // so that the drawing fills the surface.
    const int width = int(std::lround(w)), height = int(std::lround(h));
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    const RsvgRectangle viewport = {0, 0, double(width), double(height)};
    // librsvg expects an element id with a leading #. A layer is drawn at its place in the whole
    // document, so frames sharing a file keep the same size and alignment.
    const std::string id = "#" + layer;
    const gboolean ok =
        layer.empty() ? rsvg_handle_render_document(svg.get(), cr.get(), &viewport, &gerr)
                      : rsvg_handle_render_layer(svg.get(), cr.get(), id.c_str(), &viewport, &gerr);
    if (!ok) {
        error = path + (layer.empty() ? "" : " " + id) + ": " +
                (gerr ? gerr->message : "cannot render");
        if (gerr)
            g_error_free(gerr);
        return false;
    }
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    out.width = width;
    out.height = height;
    out.pixels.clear();
    size_t opaque = 0;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, which cairo chooses. ARGB32 pixels are native-endian
        // 32-bit values, so each can be read as one uint32_t.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            out.pixels.push_back(media_mask_pixel(row[x]));
            opaque += out.pixels.back() != media_mask;
        }
    }
    // A picture whose every pixel fell to the mask counts as an error, which catches an empty
    // layer. By then out has already been overwritten.
    if (opaque == 0) {
        error = path + (layer.empty() ? "" : " " + id) + ": nothing drawn";
        return false;
    }
    return true;
}

#include "render/Text.h"

#include "render/GlyphBatch.h"
#include "render/GlyphHalo.h"

#include <alleggl.h>
#include <algorithm>
#include <allegro/internal/aintern.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

void text_install() {
    force_mono = 0;
    if (!ft && FT_Init_FreeType(&ft) != 0)
        ft = nullptr; // every load then fails cleanly instead of using a broken handle
    register_font_file_type("ttf", text_load_ft_font);
}

void text_force_mono(int on) {
    force_mono = on ? 1 : 0;
}

namespace {

struct BitmapDeleter {
    void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

struct Glyph {
    BitmapPtr image;
    int left, top, advance;
    unsigned long code;
};

// A run of consecutive character codes, [first, first + count) in the glyph list.
struct Range {
    size_t first, count;
};

void fill_grey_ramp(RGB* pal) {
    for (int i = 0; i < 256; i++) {
        unsigned char v = static_cast<unsigned char>(63 * i / 255);
        pal[i].r = pal[i].g = pal[i].b = v;
        pal[i].filler = 0;
    }
}

// The coverage of the glyph just rendered, as an 8-bit bitmap of at least 1 x 1 pixel.
BITMAP* glyph_image(const FT_Bitmap& src) {
    int w = static_cast<int>(src.width), h = static_cast<int>(src.rows);
    BITMAP* img = create_bitmap_ex(8, w > 0 ? w : 1, h > 0 ? h : 1);
    if (!img)
        return nullptr;
    clear_to_color(img, bitmap_mask_color(img));
    int stride = src.pitch < 0 ? -src.pitch : src.pitch;
    for (int y = 0; y < h; y++) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row = src.buffer + size_t(src.pitch < 0 ? h - 1 - y : y) * stride;
        for (int x = 0; x < w; x++) {
            unsigned char v = src.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                  : row[x];
            img->line[y][x] = v;
        }
    }
    return img;
}

// Hands each range to Allegro: the chain and its bitmaps become the font's and are freed by
// destroy_font, so they are allocated the way Allegro frees them.
FONT* build_font(std::vector<Glyph>& glyphs, const std::vector<Range>& ranges, bool mono) {
    int ascent = 0, descent = 0, widest = 0;
    for (const Glyph& g : glyphs) {
        if (g.top > ascent)
            ascent = g.top;
        if (g.top - g.image->h < descent)
            descent = g.top - g.image->h;
        if (g.advance + g.left > widest)
            widest = g.advance + g.left;
    }
    int height = ascent - descent;

    FONT* f = static_cast<FONT*>(calloc(1, sizeof(FONT)));
    if (!f)
        return nullptr;
    f->height = height;
    f->vtable = font_vtable_color;
    FONT_COLOR_DATA** tail = reinterpret_cast<FONT_COLOR_DATA**>(&f->data);
    for (const Range& r : ranges) {
        FONT_COLOR_DATA* cf = static_cast<FONT_COLOR_DATA*>(calloc(1, sizeof(FONT_COLOR_DATA)));
        BITMAP** cells = static_cast<BITMAP**>(calloc(r.count, sizeof(BITMAP*)));
        if (!cf || !cells) {
            free(cf);
            free(cells);
            destroy_font(f);
            return nullptr;
        }
        for (size_t k = 0; k < r.count; k++) {
            const Glyph& g = glyphs[r.first + k];
            int w = mono ? widest : g.advance + g.left;
            cells[k] = create_bitmap_ex(8, w, height);
            if (!cells[k]) {
                for (size_t j = 0; j < k; j++)
                    destroy_bitmap(cells[j]);
                free(cells);
                free(cf);
                destroy_font(f);
                return nullptr;
            }
            clear_to_color(cells[k], bitmap_mask_color(cells[k]));
            blit(g.image.get(), cells[k], 0, 0, g.left, ascent - g.top, g.image->w, g.image->h);
        }
        cf->begin = static_cast<int>(glyphs[r.first].code);
        cf->end = static_cast<int>(glyphs[r.first + r.count - 1].code) + 1;
        cf->bitmaps = cells;
        *tail = cf;
        tail = &cf->next;
    }
    return f;
}

} // namespace

FONT* text_load_ft_font(const char* filename, RGB* pal, void* param) {
    if (!ft || !filename || !param)
        return nullptr;
    int size = *static_cast<int*>(param);
    FT_Face raw = nullptr;
    if (size <= 0 || FT_New_Face(ft, filename, 0, &raw) != 0)
        return nullptr;
    FacePtr face(raw);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(size)) != 0)
        return nullptr;
    if (pal)
        fill_grey_ramp(pal);

    std::vector<Glyph> glyphs;
    std::vector<Range> ranges;
    bool mono = true;
    FT_Pos prev_advance = 0;
    FT_UInt gindex = 0;
    for (FT_ULong c = FT_Get_First_Char(face.get(), &gindex); gindex != 0;
         c = FT_Get_Next_Char(face.get(), c, &gindex)) {
        // Allegro's character codes are ints; a code beyond them cannot be printed anyway.
        if (c > 0x10FFFF)
            continue;
        if (FT_Load_Char(face.get(), c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        BitmapPtr image(glyph_image(slot->bitmap));
        if (!image)
            return nullptr;
        int advance = static_cast<int>(slot->advance.x >> 6);
        if (advance < image->w)
            advance = image->w;
        if (prev_advance != 0 && slot->advance.x != prev_advance)
            mono = false;
        prev_advance = slot->advance.x;

        if (glyphs.empty() || glyphs.back().code + 1 != c)
            ranges.push_back({glyphs.size(), 0});
        ranges.back().count++;
        glyphs.push_back({std::move(image), slot->bitmap_left < 0 ? 0 : slot->bitmap_left,
                          slot->bitmap_top, advance, c});
    }
    if (glyphs.empty())
        return nullptr;
    return build_font(glyphs, ranges, mono || force_mono);
}

void text_color_range(int r1, int g1, int b1, int r2, int g2, int b2) {
    PALETTE pal;
    auto step = [](int c1, int c2, int i) {
        return static_cast<unsigned char>((c1 + (c2 - c1) * i / 255) * 63 / 255);
    };
    for (int i = 0; i < 256; i++) {
        pal[i].r = step(r1, r2, i);
        pal[i].g = step(g1, g2, i);
        pal[i].b = step(b1, b2, i);
        pal[i].filler = 0;
    }
    select_palette(pal);
}

namespace {

// The printable ASCII characters of a font, cut to their inked boxes and packed into one texture
// of our own, so that a string is one batch of quads: AllegroGL draws a display list per glyph,
// and on a software renderer each of those costs far more than its few pixels. The boxes,
// texel values and zero border match AllegroGL's own glyph textures, so with linear sampling the
// text comes out as AllegroGL draws it with linear sampling.
constexpr int STRIP_FIRST = 32, STRIP_LAST = 126;
constexpr int STRIP_WIDTH = 512; // texels; rows are added as needed

// Each character's inked box within its cell, and its place in the strip.
using StripGlyph = PackedGlyph;
static_assert(STRIP_FIRST == HALO_FIRST && STRIP_LAST == HALO_LAST, "one table of characters");

struct GlyphStrip {
    GLuint texture = 0;
    StripGlyph glyphs[STRIP_LAST - STRIP_FIRST + 1];
};

std::map<const FONT*, GlyphStrip> strips; // by converted font

bool in_font(FONT* f, int c) {
    for (int r = 0; r < get_font_ranges(f); r++)
        if (c >= get_font_range_begin(f, r) && c <= get_font_range_end(f, r))
            return true;
    return false;
}

bool covers_printable_ascii(FONT* f) {
    for (int c = STRIP_FIRST; c <= STRIP_LAST; c++)
        if (!in_font(f, c))
            return false;
    return true;
}

// True when every character of text is printable ASCII, the strip's and the batches' table.
bool printable_ascii(const char* text) {
    for (const char* c = text; *c; c++)
        if (*c < STRIP_FIRST || *c > STRIP_LAST)
            return false;
    return true;
}

// Glyph cells of an 8-bit colour font hold palette indices; AllegroGL's alpha textures hold
// the palette's grey at 8 bits.
// The inked glyphs are left in inked, for the font's halo.
struct StripImage {
    bool made = false;
    GlyphStrip strip; // texture 0
    int texH = 0;
    std::vector<unsigned char> texels;
    std::vector<InkedGlyph> inked;
};

bool make_strip_image(FONT* f, const RGB* pal, StripImage& image) {
    if (!covers_printable_ascii(f))
        return false;
    GlyphStrip& strip = image.strip;
    std::vector<InkedGlyph>& inked = image.inked;
    const int cellH = text_height(f);
    BitmapPtr cell(create_bitmap_ex(8, 4 * cellH + 8, cellH));
    if (!cell || cellH <= 0)
        return false;
    inked.clear();
    // Shelves of glyphs, each with a blank texel before and above it.
    int penX = 1, penY = 1, rows = cellH + 1;
    std::vector<std::pair<int, int>> at;
    for (int c = STRIP_FIRST; c <= STRIP_LAST; c++) {
        const char text[2] = {char(c), 0};
        const int cw = text_length(f, text);
        if (cw > cell->w)
            return false;
        clear_to_color(cell.get(), 0);
        textout_ex(cell.get(), f, text, 0, 0, -1, -1);
        int x0 = cw, y0 = cellH, x1 = -1, y1 = -1;
        for (int y = 0; y < cellH; y++)
            for (int x = 0; x < cw; x++)
                if (cell->line[y][x]) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        InkedGlyph g;
        g.advance = cw;
        if (x1 >= 0) {
            g.x = x0;
            g.y = y0;
            g.w = x1 - x0 + 1;
            g.h = y1 - y0 + 1;
            for (int y = y0; y <= y1; y++)
                for (int x = x0; x <= x1; x++)
                    g.alpha.push_back(
                        static_cast<unsigned char>(_rgb_scale_6[pal[cell->line[y][x]].r & 63]));
            if (penX + g.w + 1 > STRIP_WIDTH) {
                penX = 1;
                penY += cellH + 1;
                rows += cellH + 1;
            }
        }
        at.push_back({penX, penY});
        strip.glyphs[c - STRIP_FIRST] = {g.x, g.y, g.w, g.h, cw, 0, 0, 0, 0};
        inked.push_back(std::move(g));
        if (inked.back().w)
            penX += inked.back().w + 1;
    }
    std::vector<const unsigned char*> coverage;
    for (const InkedGlyph& g : inked)
        coverage.push_back(g.alpha.data());
    const int texH =
        glyph_texels_pack(STRIP_WIDTH, rows + 1, strip.glyphs, at, coverage, image.texels);
    image.texH = texH;
    image.made = true;
    return true;
}

// The strip's texture in the current context.
bool upload_strip(const StripImage& image, GlyphStrip& strip) {
    strip = image.strip;
    strip.texture = glyph_texels_upload(STRIP_WIDTH, image.texH, image.texels);
    return strip.texture != 0;
}

} // namespace

namespace {

// FreeType's glyphs of a font file at a size, as load_font made them, kept for the life of the
// program: a display change converts them again for its new context without rasterising them
// again. The key holds what the glyphs depend on, the file's identity among it, so a file
// changed on disk is read again.
struct Source {
    FONT* font;
    PALETTE pal;
    StripImage strip; // made at the first conversion
    // The ranges of font that hold printable ASCII, whole, as a font of their own: the game's
    // text is nearly all ASCII, and a context gets AllegroGL's textures of the other ranges
    // only when a character of them is first drawn. Null where the font has no such ranges.
    FONT* ascii = nullptr;
    bool asciiTried = false;
};
std::map<std::string, Source> sources;

// The whole ranges of f that hold any printable ASCII character, null when they miss one.
FONT* extract_ascii_ranges(FONT* f) {
    if (!covers_printable_ascii(f))
        return nullptr;
    int first = -1, last = -1;
    for (int r = 0; r < get_font_ranges(f); r++) {
        const int begin = get_font_range_begin(f, r), end = get_font_range_end(f, r);
        if (begin > STRIP_LAST || end < STRIP_FIRST)
            continue;
        first = first < 0 ? begin : std::min(first, begin);
        last = std::max(last, end);
    }
    return first < 0 ? nullptr : extract_font_range(f, first, last);
}

// AllegroGL's conversion of a font whose palette is selected.
FONT* convert_for_allegro_gl(FONT* f) {
    // AllegroGL's conversion always asks for mipmaps. Where the driver offers to generate
    // them (Mesa does), it builds them for every font texture, and the first ones in a new
    // context cost a fifth of a second; hidden from AllegroGL, it makes the same levels
    // itself in a few milliseconds.
    const int driverMipmaps = allegro_gl_extensions_GL.SGIS_generate_mipmap;
    allegro_gl_extensions_GL.SGIS_generate_mipmap = 0;
    FONT* const converted =
        allegro_gl_convert_allegro_font_ex(f, AGL_FONT_TYPE_TEXTURED, -1.0, GL_ALPHA8);
    allegro_gl_extensions_GL.SGIS_generate_mipmap = driverMipmaps;
    return converted;
}

// A converted font of a source's ASCII ranges, and the conversion of the whole source once a
// character beyond them is drawn or measured in it.
struct Rest {
    Source* source;
    FONT* whole = nullptr;
    bool tried = false; // a failed conversion is not tried again in this context
};
std::map<const FONT*, Rest> rests; // by converted font

std::string source_key(const char* filename, int size) {
    struct stat st {};
    if (stat(filename, &st) != 0)
        return std::string();
    return std::string(filename) + "|" + std::to_string(size) + "|" + std::to_string(force_mono) +
           "|" + std::to_string(get_color_depth()) + "|" + std::to_string(st.st_dev) + ":" +
           std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

FONT* text_load_font(const char* filename, int size) {
    if (!filename)
        return nullptr;
    const std::string key = source_key(filename, size);
    auto known = key.empty() ? sources.end() : sources.find(key);
    Source fresh{};
    if (known == sources.end()) {
        // Filled here too, so a file that is not a ".ttf" still leaves a defined palette
        // selected.
        fill_grey_ramp(fresh.pal);
        fresh.font = load_font(filename, fresh.pal, &size);
        if (fresh.font && !key.empty()) {
            known = sources.emplace(key, fresh).first;
            fresh.font = nullptr;
        }
    }
    // A file that cannot be told apart from another (no key) is converted but not kept.
    FONT* const loaded = known != sources.end() ? known->second.font : fresh.font;
    RGB* const pal = known != sources.end() ? known->second.pal : fresh.pal;
    select_palette(pal);
    if (!loaded) {
        printf("%s: 0x0 --> 0x0\n", filename);
        return nullptr;
    }
    Source* const source = known != sources.end() ? &known->second : nullptr;
    if (source && !source->asciiTried) {
        source->ascii = extract_ascii_ranges(loaded);
        source->asciiTried = true;
    }
    // A font that cannot be kept is converted whole: nothing would be left to convert later.
    FONT* const converted =
        convert_for_allegro_gl(source && source->ascii ? source->ascii : loaded);
    // Full-width addresses: "%x" would cut them to 32 bits on a 64-bit machine.
    printf("%s: 0x%lx --> 0x%lx\n", filename,
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(loaded)),
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(converted)));
    if (converted) {
        // A font at this address before was destroyed, and its strip with it.
        strips.erase(converted);
        rests.erase(converted);
        if (source && source->ascii)
            rests[converted] = Rest{source};
        // The strip's and the halo's texels are made once per source, and uploaded to each
        // new context.
        StripImage unkept;
        StripImage& image = known != sources.end() ? known->second.strip : unkept;
        if (!image.made)
            make_strip_image(loaded, pal, image);
        glyph_batch_learn(converted, key, image.inked);
        GlyphStrip strip;
        if (image.made && upload_strip(image, strip))
            strips[converted] = strip;
        if (image.inked.size() == size_t(HALO_LAST - HALO_FIRST + 1))
            glyph_halo_learn(converted, image.inked, key);
        else
            glyph_halo_forget(converted);
    }
    if (fresh.font)
        destroy_font(fresh.font);
    return converted;
}

void text_release_font_sources() {
    for (auto& [key, source] : sources) {
        destroy_font(source.font);
        if (source.ascii)
            destroy_font(source.ascii);
    }
    sources.clear();
}

void text_destroy_font(FONT* f) {
    if (!f)
        return;
    auto it = strips.find(f);
    if (it != strips.end()) {
        glDeleteTextures(1, &it->second.texture);
        strips.erase(it);
    }
    if (auto rest = rests.find(f); rest != rests.end()) {
        if (rest->second.whole)
            allegro_gl_destroy_font(rest->second.whole);
        rests.erase(rest);
    }
    glyph_batch_forget(f);
    glyph_halo_forget(f);
    allegro_gl_destroy_font(f);
}

namespace {

// The font that draws and measures text as the whole font would: f itself while every
// character of the text is among its ranges, else the whole font, converted at its first need
// in the current context.
FONT* font_for(FONT* f, const char* text) {
    const auto rest = rests.find(f);
    if (rest == rests.end() || printable_ascii(text))
        return f;
    bool beyond = false;
    for (const char* c = text; *c && !beyond;)
        beyond = !in_font(f, ugetxc(&c));
    if (!beyond)
        return f;
    Rest& r = rest->second;
    if (!r.whole && !r.tried) {
        r.tried = true;
        GLint bound = 0, alignment = 4;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        select_palette(r.source->pal);
        r.whole = convert_for_allegro_gl(r.source->font);
        unselect_palette();
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    }
    return r.whole ? r.whole : f;
}

} // namespace

int text_width(FONT* f, const char* text) {
    if (!f || !text)
        return 0;
    return text_length(font_for(f, text), text);
}

void text_color(int r, int g, int b) {
    glColor3ub(r & 0xff, g & 0xff, b & 0xff);
}

namespace {
bool halo_pass = false; // text_print and its kin draw halos only
} // namespace

void text_halo_pass(bool on) {
    halo_pass = on;
}

namespace {

// Draws text literally, starting at x; the text is passed through "%s" so a percent sign in
// it is drawn as it stands.
int print_at(FONT* f, int x, int y, const char* text) {
    glyph_quads_flush(); // held packed-glyph text was printed before this
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (glyph_batch_print(f, x, y, text))
        return int(strlen(text));
    return allegro_gl_printf_ex(font_for(f, text), static_cast<float>(x), static_cast<float>(y), 0,
                                "%s", text);
}

// One batch of quads from the font's strip; false (nothing drawn) when the font has no strip or
// the text a character beyond it.
bool print_strip(FONT* f, int x, int y, const char* text) {
    const auto it = strips.find(f);
    if (it == strips.end())
        return false;
    if (!printable_ascii(text))
        return false;
    const GlyphStrip& strip = it->second;
    glyph_quads_draw(strip.texture, strip.glyphs, x, y, text);
    return true;
}

int half_width(FONT* f, const char* text) {
    return text_width(f, text) / 2;
}

enum class Align { left, centre, right };

int print_formatted(FONT* f, int x, int y, Align align, bool batched, const char* format,
                    va_list ap) {
    if (!f || !format)
        return 0;
    char buf[1024]; // longer text is cut, terminator included
    uvszprintf(buf, sizeof buf, format, ap);
    if (align == Align::centre)
        x -= half_width(f, buf);
    else if (align == Align::right)
        x -= text_width(f, buf);
    if (halo_pass) {
        glyph_halo_draw(f, x, y, buf);
        return int(strlen(buf));
    }
    if (batched && print_strip(f, x, y, buf))
        return int(strlen(buf));
    return print_at(f, x, y, buf);
}

} // namespace

int text_print(FONT* f, int x, int y, int centre, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = print_formatted(f, x, y, centre ? Align::centre : Align::left, false, format, ap);
    va_end(ap);
    return drawn;
}

int text_print_right(FONT* f, int x, int y, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = print_formatted(f, x, y, Align::right, false, format, ap);
    va_end(ap);
    return drawn;
}

int text_print_batched(FONT* f, int x, int y, int centre, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = print_formatted(f, x, y, centre ? Align::centre : Align::left, true, format, ap);
    va_end(ap);
    return drawn;
}

int text_print_right_batched(FONT* f, int x, int y, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = print_formatted(f, x, y, Align::right, true, format, ap);
    va_end(ap);
    return drawn;
}

int text_out(BITMAP*, FONT* f, const char* text, int x, int y, int, int) {
    if (!f || !text)
        return 0;
    return print_at(f, x, y, text);
}

int text_out_centre(BITMAP*, FONT* f, const char* text, int x, int y, int, int) {
    if (!f || !text)
        return 0;
    return print_at(f, x - half_width(f, text), y, text);
}

namespace {

// AllegroGL's own text path on the screen draws only the first glyph reliably (later ones pick
// up state left by earlier drawing), so the text is set in a memory bitmap by Allegro and its
// pixels drawn as solid rectangles in the current OpenGL colour: each run of set pixels of a
// row, carried down over the rows below that repeat it exactly, so a glyph's stems are one quad
// each (on a software renderer every quad costs far more than its few pixels).
struct BuiltinRect {
    int x0, x1, top, bottom; // columns [x0, x1), rows [top, bottom), from the text's corner
};

// The rectangles of a text, found once: the menu and the frame rate show the same few texts
// frame after frame.
const std::vector<BuiltinRect>& builtin_rects(const char* text) {
    constexpr size_t KEPT = 64; // texts; the frame rate's take only a few
    static std::map<std::pair<const FONT*, std::string>, std::vector<BuiltinRect>> known;
    const auto key = std::make_pair(static_cast<const FONT*>(font), std::string(text));
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    if (known.size() >= KEPT)
        known.clear();
    std::vector<BuiltinRect>& rects = known[key];
    int w = text_length(font, text), h = text_height(font);
    if (w <= 0 || h <= 0)
        return rects;
    BitmapPtr img(create_bitmap_ex(8, w, h));
    if (!img)
        return rects;
    clear_to_color(img.get(), 0);
    textout_ex(img.get(), font, text, 0, 0, 1, -1);
    struct Open {
        int x0, x1, top;
    };
    std::vector<Open> open, still;
    auto emit = [&](const Open& r, int bottom) { rects.push_back({r.x0, r.x1, r.top, bottom}); };
    for (int row = 0; row <= h; row++) {
        // This row's runs, left to right; the rectangles open above are in the same order.
        still.clear();
        size_t k = 0;
        for (int col = 0; row < h && col < w;) {
            if (!img->line[row][col]) {
                col++;
                continue;
            }
            const int start = col;
            while (col < w && img->line[row][col])
                col++;
            while (k < open.size() && open[k].x0 < start)
                emit(open[k++], row);
            if (k < open.size() && open[k].x0 == start && open[k].x1 == col)
                still.push_back(open[k++]);
            else
                still.push_back({start, col, row});
        }
        while (k < open.size())
            emit(open[k++], row);
        std::swap(open, still);
    }
    return rects;
}

void builtin_text(int x, int y, const char* text) {
    const std::vector<BuiltinRect>& rects = builtin_rects(text);
    if (rects.empty())
        return;
    // Solid rectangles need no blending, and the blend state left by AllegroGL's text output
    // would hide them; the caller's enables come back afterwards. Kept by hand: the driver
    // holds a whole copy of its state, megabytes, for every level of the attribute stack ever
    // pushed.
    const GLboolean blending = glIsEnabled(GL_BLEND), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    for (const BuiltinRect& r : rects) {
        glVertex2i(x + r.x0, y + r.top);
        glVertex2i(x + r.x1, y + r.top);
        glVertex2i(x + r.x1, y + r.bottom);
        glVertex2i(x + r.x0, y + r.bottom);
    }
    glEnd();
    if (blending)
        glEnable(GL_BLEND);
    if (texturing)
        glEnable(GL_TEXTURE_2D);
}

} // namespace

void text_builtin_print(int x, int y, const char* text) {
    if (text)
        builtin_text(x, y, text);
}

void text_builtin_print_right(int x, int y, const char* text) {
    if (text)
        builtin_text(x - text_length(font, text), y, text);
}

#include "render/GlyphHalo.h"

#include <alleggl.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

constexpr int HALO_WIDTH = 512; // texels; rows are added as needed
// Full strength within this distance of ink (px), softer out to the reach.
constexpr float SOLID_RADIUS = 1.5f;
constexpr float SOFT_RADIUS = HALO_REACH + 0.5f;
constexpr float SOFT_STRENGTH = 0.45f;
// How opaque the halo is where it is whole: a hint of the ground still shows through. Kept in
// the texture, so it draws the same whatever the texture environment.
constexpr float HALO_STRENGTH = 0.86f;
constexpr unsigned char HALO_COLOUR[3] = {255, 248, 231}; // cream

struct Halo {
    GLuint texture = 0;
    PackedGlyph quads[HALO_LAST - HALO_FIRST + 1];
};

std::map<const FONT*, Halo> halos;

// The glyph's coverage grown by HALO_REACH on every side: each texel takes the strongest ink
// near it, weighted by how near.
std::vector<unsigned char> grow(const InkedGlyph& g) {
    const int W = g.w + 2 * HALO_REACH, H = g.h + 2 * HALO_REACH;
    std::vector<unsigned char> out(size_t(W) * size_t(H), 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float best = 0;
            for (int dy = -HALO_REACH; dy <= HALO_REACH; dy++)
                for (int dx = -HALO_REACH; dx <= HALO_REACH; dx++) {
                    const int gx = x - HALO_REACH + dx, gy = y - HALO_REACH + dy;
                    if (gx < 0 || gy < 0 || gx >= g.w || gy >= g.h)
                        continue;
                    const float d = std::sqrt(float(dx * dx + dy * dy));
                    const float weight = d <= SOLID_RADIUS  ? 1.0f
                                         : d <= SOFT_RADIUS ? SOFT_STRENGTH
                                                            : 0.0f;
                    best = std::max(best, weight * g.alpha[size_t(gy * g.w + gx)]);
                }
            out[size_t(y * W + x)] = static_cast<unsigned char>(std::lround(best * HALO_STRENGTH));
        }
    return out;
}

} // namespace

namespace {

// A halo's quads and texels, made once per font source: a display change only uploads them
// to its new context.
struct HaloImage {
    bool made = false;
    Halo halo; // texture 0
    int texH = 0;
    std::vector<unsigned char> texels;
};
std::map<std::string, HaloImage> images; // by font source

bool make_image(const std::vector<InkedGlyph>& glyphs, HaloImage& image) {
    if (glyphs.size() != size_t(HALO_LAST - HALO_FIRST + 1))
        return false;
    Halo& halo = image.halo;
    std::vector<std::vector<unsigned char>> grown(glyphs.size());
    std::vector<std::pair<int, int>> at(glyphs.size(), {0, 0});
    // Shelves of grown glyphs, each with a blank texel before and above it.
    int rowH = 0;
    for (const InkedGlyph& g : glyphs)
        rowH = std::max(rowH, g.h + 2 * HALO_REACH);
    int penX = 1, penY = 1;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const InkedGlyph& g = glyphs[i];
        PackedGlyph& q = halo.quads[i];
        q = {0, 0, 0, 0, g.advance, 0, 0, 0, 0};
        if (g.w <= 0 || g.h <= 0 || g.alpha.size() != size_t(g.w) * size_t(g.h))
            continue;
        const int W = g.w + 2 * HALO_REACH;
        if (W + 2 > HALO_WIDTH)
            return false;
        if (penX + W + 1 > HALO_WIDTH) {
            penX = 1;
            penY += rowH + 1;
        }
        grown[i] = grow(g);
        at[i] = {penX, penY};
        q.x = g.x - HALO_REACH;
        q.y = g.y - HALO_REACH;
        q.w = W;
        q.h = g.h + 2 * HALO_REACH;
        penX += W + 1;
    }
    std::vector<const unsigned char*> coverage;
    for (const std::vector<unsigned char>& c : grown)
        coverage.push_back(c.data());
    const int texH =
        glyph_texels_pack(HALO_WIDTH, penY + rowH + 1, halo.quads, at, coverage, image.texels);
    image.texH = texH;
    image.made = true;
    return true;
}

} // namespace

bool glyph_halo_learn(const FONT* converted, const std::vector<InkedGlyph>& glyphs,
                      const std::string& key) {
    glyph_halo_forget(converted);
    HaloImage fresh;
    HaloImage& image = key.empty() ? fresh : images[key];
    if (!image.made && !make_image(glyphs, image))
        return false;
    Halo halo = image.halo;
    halo.texture = glyph_texels_upload(HALO_WIDTH, image.texH, image.texels);
    if (!halo.texture)
        return false;
    halos[converted] = halo;
    return true;
}

void glyph_halo_forget(const FONT* converted) {
    const auto it = halos.find(converted);
    if (it == halos.end())
        return;
    glDeleteTextures(1, &it->second.texture);
    halos.erase(it);
}

bool glyph_halo_draw(const FONT* converted, int x, int y, const char* text) {
    const auto it = halos.find(converted);
    if (it == halos.end())
        return false;
    for (const char* c = text; *c; c++)
        if (*c < HALO_FIRST || *c > HALO_LAST)
            return false;
    const Halo& halo = it->second;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(HALO_COLOUR[0], HALO_COLOUR[1], HALO_COLOUR[2], 255);
    glyph_quads_draw(halo.texture, halo.quads, x, y, text);
    return true;
}

namespace {

// The quads of the strings printed while held, all in one texture and one colour, with the
// corners and texture coordinates as immediate mode would have sent them.
struct HeldQuads {
    bool on = false;
    GLuint texture = 0;
    GLfloat colour[4] = {1, 1, 1, 1};
    std::vector<GLfloat> quads; // x, y, s, t of each corner
};
HeldQuads held;

// Each corner of the text's quads as x, y, s, t, in the order immediate mode sends them.
void emit_glyph_quads(const PackedGlyph* table, int x, int y, const char* text,
                      std::vector<GLfloat>& out) {
    for (const char* c = text; *c; c++) {
        const PackedGlyph& g = table[*c - HALO_FIRST];
        if (g.w) {
            const float x0 = float(x + g.x), y0 = float(y + g.y);
            const float x1 = x0 + float(g.w), y1 = y0 + float(g.h);
            out.insert(out.end(), {x0, y0, g.s0, g.t0, x1, y0, g.s1, g.t0, x1, y1, g.s1, g.t1, x0,
                                   y1, g.s0, g.t1});
        }
        x += g.advance;
    }
}

// The held quads, with texturing and blending on and their texture bound, as printing them
// one by one leaves things; the current colour, `current`, stays.
void draw_held(const GLfloat* current) {
    if (held.quads.empty())
        return;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, held.texture);
    const bool recolour = !std::equal(current, current + 4, held.colour);
    if (recolour)
        glColor4fv(held.colour);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), held.quads.data());
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), held.quads.data() + 2);
    glDrawArrays(GL_QUADS, 0, GLsizei(held.quads.size() / 4));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (recolour)
        glColor4fv(current);
    held.quads.clear();
}

} // namespace

void glyph_quads_flush() {
    if (held.quads.empty())
        return;
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    draw_held(current);
}

void glyph_quads_hold(bool on) {
    if (!on)
        glyph_quads_flush();
    held.on = on;
}

void glyph_quads_draw(unsigned texture, const PackedGlyph* table, int x, int y, const char* text) {
    if (!held.on) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<GLfloat> corners;
        emit_glyph_quads(table, x, y, text, corners);
        glBegin(GL_QUADS);
        for (size_t k = 0; k < corners.size(); k += 4) {
            glTexCoord2f(corners[k + 2], corners[k + 3]);
            glVertex2f(corners[k], corners[k + 1]);
        }
        glEnd();
        return;
    }
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    if (held.texture != texture || !std::equal(colour, colour + 4, held.colour))
        draw_held(colour);
    held.texture = texture;
    std::copy(colour, colour + 4, held.colour);
    emit_glyph_quads(table, x, y, text, held.quads);
}

int glyph_texels_pack(int width, int rows, PackedGlyph* table,
                      const std::vector<std::pair<int, int>>& at,
                      const std::vector<const unsigned char*>& coverage,
                      std::vector<unsigned char>& texels) {
    int texH = 1;
    while (texH < rows)
        texH *= 2;
    texels.assign(size_t(width) * size_t(texH), 0);
    for (size_t i = 0; i < coverage.size(); i++) {
        PackedGlyph& q = table[i];
        if (!q.w)
            continue;
        for (int y = 0; y < q.h; y++)
            std::copy(coverage[i] + y * q.w, coverage[i] + (y + 1) * q.w,
                      texels.begin() + (at[i].second + y) * width + at[i].first);
        q.s0 = float(at[i].first) / float(width);
        q.s1 = float(at[i].first + q.w) / float(width);
        q.t0 = float(at[i].second) / float(texH);
        q.t1 = float(at[i].second + q.h) / float(texH);
    }
    return texH;
}

unsigned glyph_texels_upload(int width, int height, const std::vector<unsigned char>& texels) {
    GLuint texture = 0;
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

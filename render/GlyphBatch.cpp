#include "render/GlyphBatch.h"

#include "render/GlyphHalo.h"

#include <alleggl.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int FIRST = 32, LAST = 126; // printable ASCII

// One corner of a glyph's quad, relative to the pen: position (px) and texture coordinate.
struct Corner {
    float x, y, s, t;
};

struct Glyph {
    GLuint texture = 0;
    Corner corners[4]; // the display list's quad, in its order
    float advance = 0; // px, the display list's move of the pen
    bool drawn = true; // false: a glyph with no ink, whose quad samples only empty texels
};

struct Learnt {
    Glyph glyphs[LAST - FIRST + 1];
    bool fromTextures = false;
};

std::map<const FONT*, Learnt> fonts;
// What AllegroGL draws for a font's source is the same in every context, and only the texture
// names change with it; learning it again would cost a display change the feedback pass, whose
// first use in a context costs tens of milliseconds on a software renderer.
std::map<std::string, Learnt> sources;

// A column-major OpenGL matrix, with the driver's own arithmetic: a corner lands on exactly the
// same coordinates as under AllegroGL's matrix per glyph, and so samples the texture alike
// (the font textures sit at the edge between magnified and minified sampling, where the last
// bit of a coordinate decides which one a glyph gets).
struct Matrix {
    float m[16];
    float at(int row, int col) const { return m[col * 4 + row]; }
    // As glTranslatef does it.
    void Translate(float x, float y, float z) {
        for (int r = 0; r < 4; r++)
            m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    }
    // a times b, as the driver combines projection and modelview.
    static Matrix Product(const Matrix& a, const Matrix& b) {
        Matrix p;
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                p.m[j * 4 + i] = a.at(i, 0) * b.at(0, j) + a.at(i, 1) * b.at(1, j) +
                                 a.at(i, 2) * b.at(2, j) + a.at(i, 3) * b.at(3, j);
        return p;
    }
    // The vertex (x, y, 0, 1) in clip coordinates.
    void Transform(float x, float y, float out[4]) const {
        for (int r = 0; r < 4; r++)
            out[r] = at(r, 0) * x + at(r, 1) * y + at(r, 3);
    }
};

// A feedback volume in which a window coordinate is the object coordinate plus HALF, exactly:
// the scale 2 / 1024 and the shift are powers of two.
constexpr int HALF = 512;
constexpr GLint FEEDBACK_FLOATS = 2 * 2 * (2 + 3 * 11); // two glyphs of two triangles each
constexpr GLfloat ORIGIN_DEPTH = 0.5f;                  // window depth of z = 0

// The texture AllegroGL binds for each character: one per range, listed in range order.
bool range_texture(FONT* f, int c, GLuint* texture) {
    const int ranges = get_font_ranges(f);
    if (ranges <= 0)
        return false;
    std::vector<GLuint> ids(size_t(ranges) + 1);
    if (allegro_gl_list_font_textures(f, ids.data(), ids.size()) != size_t(ranges))
        return false;
    for (int r = 0; r < ranges; r++)
        if (c >= get_font_range_begin(f, r) && c <= get_font_range_end(f, r)) {
            *texture = ids[size_t(r)];
            return true;
        }
    return false;
}

// Draws the character twice in a row through AllegroGL in feedback mode: the first copy gives
// its triangles, the second where the first left the pen.
bool learn_glyph(FONT* f, int c, Glyph& g) {
    if (!range_texture(f, c, &g.texture))
        return false;
    GLfloat buffer[FEEDBACK_FLOATS];
    // The state is saved by value: a caller's matrix and attribute stacks may be full.
    const GLenum modes[3] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    const GLenum reads[3] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};
    GLfloat saved[3][16];
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (int m = 0; m < 3; m++) {
        glGetFloatv(reads[m], saved[m]);
        glMatrixMode(modes[m]);
        glLoadIdentity();
    }
    glMatrixMode(GL_PROJECTION);
    glOrtho(-HALF, HALF, -HALF, HALF, -1, 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, 2 * HALF, 2 * HALF);
    glFeedbackBuffer(FEEDBACK_FLOATS, GL_3D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    allegro_gl_printf_ex(f, 0, 0, 0, "%c%c", c, c);
    const GLint used = glRenderMode(GL_RENDER);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (culling)
        glEnable(GL_CULL_FACE);
    if (!texturing)
        glDisable(GL_TEXTURE_2D);
    for (int m = 0; m < 3; m++) {
        glMatrixMode(modes[m]);
        glLoadMatrixf(saved[m]);
    }
    glMatrixMode(GLenum(matrixMode));

    std::vector<Corner> both;
    for (GLint i = 0; i < used;) {
        if (used - i < 2 + 3 * 11 || buffer[i] != GL_POLYGON_TOKEN || buffer[i + 1] != 3)
            return false;
        i += 2;
        for (int k = 0; k < 3; k++, i += 11) {
            const GLfloat* v = buffer + i; // x y z, r g b a, s t r q
            if (v[2] != ORIGIN_DEPTH || v[9] != 0 || v[10] != 1)
                return false;
            both.push_back({v[0] - HALF, v[1] - HALF, v[7], v[8]});
        }
    }
    // Each copy is one quad, sent back as two triangles sharing a side: (0 1 3, 1 2 3) or
    // (0 1 2, 0 2 3). It is drawn again as that quad: the renderer samples a quad whose
    // triangles share their corners as one rectangle.
    constexpr size_t PER_COPY = 6;
    if (both.size() != 2 * PER_COPY)
        return false;
    g.advance = both[PER_COPY].x - both[0].x;
    for (size_t k = 0; k < PER_COPY; k++) {
        const Corner &a = both[k], &b = both[PER_COPY + k];
        if (b.x - a.x != g.advance || b.y != a.y || b.s != a.s || b.t != a.t)
            return false;
    }
    auto same = [](const Corner& a, const Corner& b) {
        return a.x == b.x && a.y == b.y && a.s == b.s && a.t == b.t;
    };
    const Corner* t = both.data();
    if (same(t[1], t[3]) && same(t[2], t[5])) {
        const Corner quad[4] = {t[0], t[1], t[4], t[2]};
        std::copy(quad, quad + 4, g.corners);
    } else if (same(t[0], t[3]) && same(t[2], t[4])) {
        const Corner quad[4] = {t[0], t[1], t[2], t[5]};
        std::copy(quad, quad + 4, g.corners);
    } else {
        return false;
    }
    return true;
}

// A font texture's level 0 as AllegroGL filled it, top row first (the texture is stored upside
// down).
struct TextureImage {
    int w = 0, h = 0;
    std::vector<unsigned char> texels;
    std::vector<int> byValue[256]; // texels of each value, as y * w + x, in that order
    bool Read(GLuint texture) {
        GLint bound = 0, pack = 4;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const bool usable = format == GL_ALPHA8 && w > 0 && h > 0;
        if (usable) {
            std::vector<unsigned char> rows(size_t(w) * size_t(h));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, rows.data());
            texels.resize(rows.size());
            for (int y = 0; y < h; y++)
                std::copy_n(rows.data() + size_t(h - 1 - y) * size_t(w), w,
                            texels.data() + size_t(y) * size_t(w));
            for (size_t k = 0; k < texels.size(); k++)
                if (texels[k])
                    byValue[texels[k]].push_back(int(k));
        }
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return usable;
    }
    bool Holds(const InkedGlyph& g, int x, int y) const {
        for (int j = 0; j < g.h; j++)
            if (!std::equal(g.alpha.begin() + j * g.w, g.alpha.begin() + (j + 1) * g.w,
                            texels.begin() + size_t(y + j) * size_t(w) + size_t(x)))
                return false;
        return true;
    }
};

bool power_of_two(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Where a glyph's coverage lies in a texture: each place, at most `most` + 1 of them. Only
// places where its texel of the value rarest in the texture matches are tried.
std::vector<std::pair<int, int>> places(const TextureImage& tex, const InkedGlyph& ink, int most) {
    std::vector<std::pair<int, int>> found;
    int anchor = -1;
    for (int k = 0; k < ink.w * ink.h; k++)
        if (ink.alpha[size_t(k)] &&
            (anchor < 0 || tex.byValue[ink.alpha[size_t(k)]].size() <
                               tex.byValue[ink.alpha[size_t(anchor)]].size()))
            anchor = k;
    if (anchor < 0)
        return found;
    const int dx = anchor % ink.w, dy = anchor / ink.w;
    for (const int at : tex.byValue[ink.alpha[size_t(anchor)]]) {
        const int x = at % tex.w - dx, y = at / tex.w - dy;
        if (x < 0 || y < 0 || x + ink.w > tex.w || y + ink.h > tex.h || !tex.Holds(ink, x, y))
            continue;
        found.push_back({x, y});
        if (int(found.size()) > most)
            break;
    }
    return found;
}

// AllegroGL draws each glyph as its inked box, one texel of the texture per pixel: the place of
// the box in the texture gives the quad. A glyph's coverage may also show inside another's (an
// apostrophe in a quotation mark): places within a glyph placed for certain are struck out
// until each glyph has one. False when any glyph is left with none or several (the font is then
// learnt by feedback). A glyph with no ink draws nothing. With power-of-two sizes, the texture
// coordinates are exact fractions, as AllegroGL's are.
bool learn_from_textures(FONT* f, const std::vector<InkedGlyph>& inked, Learnt& learnt) {
    constexpr int N = LAST - FIRST + 1;
    constexpr int MOST = 256; // places a glyph's coverage may show in (a dot in every i and j)
    if (inked.size() != size_t(N))
        return false;
    std::map<GLuint, TextureImage> images;
    std::vector<std::pair<int, int>> found[N];
    for (int i = 0; i < N; i++) {
        Glyph& g = learnt.glyphs[i];
        const InkedGlyph& ink = inked[size_t(i)];
        if (!range_texture(f, FIRST + i, &g.texture))
            return false;
        g.advance = float(ink.advance);
        g.drawn = ink.w > 0;
        if (!g.drawn)
            continue;
        auto image = images.find(g.texture);
        if (image == images.end()) {
            image = images.emplace(g.texture, TextureImage()).first;
            if (!image->second.Read(g.texture))
                return false;
        }
        const TextureImage& tex = image->second;
        if (!power_of_two(tex.w) || !power_of_two(tex.h) || ink.w > tex.w || ink.h > tex.h)
            return false;
        found[i] = places(tex, ink, MOST);
        if (found[i].empty() || int(found[i].size()) > MOST)
            return false;
    }
    auto inside = [&](int i, std::pair<int, int> at, int j) {
        const InkedGlyph &a = inked[size_t(i)], &b = inked[size_t(j)];
        const auto [bx, by] = found[j].front();
        return learnt.glyphs[i].texture == learnt.glyphs[j].texture && at.first >= bx &&
               at.second >= by && at.first + a.w <= bx + b.w && at.second + a.h <= by + b.h;
    };
    for (bool struck = true; struck;) {
        struck = false;
        for (int i = 0; i < N; i++) {
            if (found[i].size() < 2)
                continue;
            for (int j = 0; j < N; j++) {
                if (j == i || found[j].size() != 1)
                    continue;
                const size_t before = found[i].size();
                found[i].erase(
                    std::remove_if(found[i].begin(), found[i].end(),
                                   [&](std::pair<int, int> at) { return inside(i, at, j); }),
                    found[i].end());
                struck = struck || found[i].size() != before;
            }
        }
    }
    for (int i = 0; i < N; i++) {
        Glyph& g = learnt.glyphs[i];
        if (!g.drawn)
            continue;
        if (found[i].size() != 1)
            return false;
        const InkedGlyph& ink = inked[size_t(i)];
        const TextureImage& tex = images[g.texture];
        const auto [at_x, at_y] = found[i].front();
        const float w = float(tex.w), h = float(tex.h);
        const float s0 = float(at_x) / w, s1 = float(at_x + ink.w) / w;
        const float t0 = float(tex.h - at_y) / h, t1 = float(tex.h - at_y - ink.h) / h;
        const float x0 = float(ink.x), x1 = float(ink.x + ink.w);
        const float y0 = float(ink.y), y1 = float(ink.y + ink.h);
        const Corner quad[4] = {
            {x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
        std::copy(quad, quad + 4, g.corners);
    }
    return true;
}

// A corner ready to draw: in clip coordinates, with its texture coordinate and, while text is
// held, the colour it was printed in.
struct Vertex {
    float clip[4];
    float s, t;
    float colour[4];
};

bool holding = false;
std::vector<Vertex> held, scratch;
GLuint heldTexture = 0; // of every vertex in held or scratch

// Draws the quads in heldTexture and empties the list, leaving the state as it was. The state
// AllegroGL sets and puts back around its text is set and put back alike.
void draw_run(std::vector<Vertex>& run) {
    GLint matrixMode = GL_MODELVIEW, frontFace = GL_CCW, cullFace = GL_BACK, bound = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLfloat projection[16], modelview[16], colour[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The corners are already transformed, as the driver would have transformed them under
    // each glyph's own matrix: they go through identity matrices.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (holding) {
        // Held text was printed with texturing and blending on, as print calls leave them.
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, heldTexture);
    glBegin(GL_QUADS);
    for (const Vertex& v : run) {
        if (holding)
            glColor4fv(v.colour);
        glTexCoord2f(v.s, v.t);
        glVertex4fv(v.clip);
    }
    glEnd();
    run.clear();
    glColor4fv(colour);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    glMatrixMode(GLenum(matrixMode));
    glFrontFace(GLenum(frontFace));
    glCullFace(GLenum(cullFace));
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

} // namespace

bool glyph_batch_learn(FONT* converted, const std::string& key,
                       const std::vector<InkedGlyph>& inked) {
    glyph_batch_forget(converted);
    if (!converted)
        return false;
    Learnt learnt;
    const auto known = key.empty() ? sources.end() : sources.find(key);
    if (known != sources.end()) {
        learnt = known->second;
        for (int c = FIRST; c <= LAST; c++)
            if (!range_texture(converted, c, &learnt.glyphs[c - FIRST].texture))
                return false;
    } else {
        // Feedback costs the driver megabytes the first time in a context: only where the
        // textures do not tell.
        learnt.fromTextures = learn_from_textures(converted, inked, learnt);
        if (!learnt.fromTextures) {
            learnt = Learnt();
            for (int c = FIRST; c <= LAST; c++)
                if (!learn_glyph(converted, c, learnt.glyphs[c - FIRST]))
                    return false;
        }
        if (!key.empty())
            sources[key] = learnt;
    }
    fonts[converted] = learnt;
    return true;
}

bool glyph_batch_learnt_from_textures(const FONT* converted) {
    const auto it = fonts.find(converted);
    return it != fonts.end() && it->second.fromTextures;
}

void glyph_batch_forget(const FONT* converted) {
    fonts.erase(converted);
}

bool glyph_batch_print(FONT* converted, int x, int y, const char* text) {
    const auto it = fonts.find(converted);
    bool batched = it != fonts.end();
    for (const char* c = text; batched && *c; c++)
        batched = *c >= FIRST && *c <= LAST;
    if (!batched) {
        // The caller draws this text itself, after what is held.
        if (!held.empty())
            draw_run(held);
        return false;
    }
    const Learnt& learnt = it->second;
    Matrix projection, modelview;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    GLfloat colour[4] = {1, 1, 1, 1};
    if (holding)
        glGetFloatv(GL_CURRENT_COLOR, colour);
    // AllegroGL moves the matrix by each glyph's advance and draws the glyph's quad under it.
    Matrix pen = modelview;
    pen.Translate(float(x), float(y), 0);
    std::vector<Vertex>& out = holding ? held : scratch;
    for (const char* c = text; *c; c++) {
        const Glyph& g = learnt.glyphs[*c - FIRST];
        if (!g.drawn) {
            pen.Translate(g.advance, 0, 0);
            continue;
        }
        if (!out.empty() && g.texture != heldTexture)
            draw_run(out);
        heldTexture = g.texture;
        const Matrix mvp = Matrix::Product(projection, pen);
        for (const Corner& v : g.corners) {
            Vertex& w = out.emplace_back();
            mvp.Transform(v.x, v.y, w.clip);
            w.s = v.s;
            w.t = v.t;
            std::copy(colour, colour + 4, w.colour);
        }
        pen.Translate(g.advance, 0, 0);
    }
    if (!holding)
        draw_run(out);
    return true;
}

void glyph_batch_hold(bool on) {
    if (!on && !held.empty())
        draw_run(held);
    holding = on;
}

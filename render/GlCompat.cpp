#include "render/GlCompat.h"

#include <alleggl.h>
#include <cstdint>
#include <vector>

#include "platform/Datafile.h"

// Keys hold bitmap addresses as well as small indices, so they are ordered over their full
// width: cutting them to 32 bits would let two bitmaps share one texture.
bool TextureOrder::operator()(uintptr_t a, uintptr_t b) const {
    return static_cast<intptr_t>(a) < static_cast<intptr_t>(b);
}

namespace {

bool textures_due = false; // gl_install_textures waits for the first draw

// The bitmap of the same object in a datafile loaded again from the same file, when it is a
// bitmap of the same size.
BITMAP* same_bitmap(const DATAFILE* from, int index, const BITMAP* like) {
    for (int i = 0; i <= index; i++)
        if (from[i].type == DAT_END)
            return nullptr;
    BITMAP* b = from[index].type == DAT_BITMAP ? static_cast<BITMAP*>(from[index].dat) : nullptr;
    return b && b->w == like->w && b->h == like->h ? b : nullptr;
}

} // namespace

void gl_install_textures() {
    textures_due = false;
    if (!data)
        return;
    texture.clear();
    bool released = false;
    for (int i = 0; data[i].type != DAT_END && !released; i++)
        released = data[i].type == DAT_BITMAP && !bitmap_has_pixels(data[i].dat);
    DATAFILE* pixels = released ? datafile_reload_pixels() : nullptr;
    for (int i = 0; data[i].type != DAT_END; i++) {
        if (data[i].type != DAT_BITMAP)
            continue;
        BITMAP* bmp = static_cast<BITMAP*>(data[i].dat);
        BITMAP* source = bitmap_has_pixels(bmp) ? bmp
                         : pixels               ? same_bitmap(pixels, i, bmp)
                                                : nullptr;
        // A picture with no pixels anywhere draws untextured, as an unknown one does.
        if (!source)
            continue;
        unsigned name = allegro_gl_make_masked_texture(source);
        texture[reinterpret_cast<uintptr_t>(bmp)] = name;
        texture[static_cast<uintptr_t>(i)] = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    if (pixels)
        unload_datafile(pixels);
}

void gl_install_textures_on_first_draw() {
    texture.clear();
    textures_due = true;
}

void gl_setcolor(int color) {
    glColor3ub(getr(color), getg(color), getb(color));
}

namespace {

// The held triangles' corners and colours, three of each a triangle, in drawing order.
bool polygons_held = false;
std::vector<GLint> held_corners;
std::vector<GLubyte> held_colours;
int held_last_colour = 0;

void draw_held_polygons() {
    if (held_corners.empty())
        return;
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_INT, 0, held_corners.data());
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, held_colours.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(held_corners.size() / 2));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The current colour is left as drawing the polygons one by one leaves it.
    gl_setcolor(held_last_colour);
    held_corners.clear();
    held_colours.clear();
}

} // namespace

void gl_hold_polygons(bool on) {
    if (!on)
        draw_held_polygons();
    polygons_held = on;
}

static void draw_flat_quad(GLenum mode, int x1, int y1, int x2, int y2, int color) {
    draw_held_polygons();
    glDisable(GL_TEXTURE_2D);
    glBegin(mode);
    gl_setcolor(color);
    glVertex2i(x1, y1);
    glVertex2i(x1, y2);
    glVertex2i(x2, y2);
    glVertex2i(x2, y1);
    glEnd();
}

void gl_rectfill(BITMAP*, int x1, int y1, int x2, int y2, int color) {
    draw_flat_quad(GL_QUADS, x1, y1, x2, y2, color);
}

void gl_rect(BITMAP*, int x1, int y1, int x2, int y2, int color) {
    draw_flat_quad(GL_LINE_LOOP, x1, y1, x2, y2, color);
}

void gl_polygon(BITMAP*, int vertices, int* points, int color) {
    if (polygons_held) {
        for (int i = 1; i + 1 < vertices; i++)
            for (int k : {0, i, i + 1}) {
                held_corners.insert(held_corners.end(), {points[2 * k], points[2 * k + 1]});
                held_colours.insert(held_colours.end(), {GLubyte(getr(color)), GLubyte(getg(color)),
                                                         GLubyte(getb(color))});
            }
        held_last_colour = color;
        return;
    }
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    gl_setcolor(color);
    for (int i = 0; i < vertices; i++)
        glVertex2i(points[2 * i], points[2 * i + 1]);
    glEnd();
}

namespace {

// Texture coordinates at the top-left, top-right, bottom-right and bottom-left corners.
struct QuadCoords {
    float s[4], t[4];
};
constexpr QuadCoords upright = {{0, 1, 1, 0}, {1, 1, 0, 0}};
constexpr QuadCoords mirrored = {{1, 0, 0, 1}, {1, 1, 0, 0}};
constexpr QuadCoords upside_down = {{0, 1, 1, 0}, {0, 0, 1, 1}};

// An unknown key is entered with texture 0, so a missing picture draws untextured.
void bind_texture(uintptr_t key) {
    if (textures_due)
        gl_install_textures();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture[key]);
}

void emit_quad_i(const QuadCoords& c, int x, int y, int w, int h) {
    const int vx[4] = {x, x + w, x + w, x};
    const int vy[4] = {y, y, y + h, y + h};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glTexCoord2i(static_cast<int>(c.s[k]), static_cast<int>(c.t[k]));
        glVertex2i(vx[k], vy[k]);
    }
    glEnd();
}

void emit_quad_f(const QuadCoords& c, int x, int y, int w, int h) {
    const float vx[4] = {float(x), float(x + w), float(x + w), float(x)};
    const float vy[4] = {float(y), float(y), float(y + h), float(y + h)};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glTexCoord2f(c.s[k], c.t[k]);
        glVertex2f(vx[k], vy[k]);
    }
    glEnd();
}

void draw_bitmap(BITMAP* sprite, int x, int y, const QuadCoords& c) {
    bind_texture(reinterpret_cast<uintptr_t>(sprite));
    emit_quad_i(c, x, y, sprite->w, sprite->h);
}

// An index that names no bitmap of the datafile draws nothing.
void draw_index(int index, int x, int y, const QuadCoords& c) {
    BITMAP* bmp = datafile_bitmap(index);
    if (!bmp)
        return;
    bind_texture(static_cast<uintptr_t>(index));
    emit_quad_f(c, x, y, bmp->w, bmp->h);
}

constexpr double pi = 3.141592653589793;

// Turns the sprite about its anchor point, the picture point (2·px - hw, py) that lands on
// (x, y): upright, the quad's top-left corner is at (x + hw - 2·px, y - py), and turned, the
// anchor stays on (x, y), so a tilted pig keeps its feet on the ground. A positive angle turns
// clockwise because y points down the screen.
template <typename Draw>
void pivot(int x, int y, int w, int px, int py, float deg, SpriteTint tint, Draw draw) {
    int hw = w / 2;
    const bool tinted = !(tint == NO_TINT);
    GLint env = GL_MODULATE;
    GLfloat colour[4] = {1, 1, 1, 1};
    if (tinted) {
        // The texels times the colour: the same frames in other colours, or see-through.
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4ub(tint.r, tint.g, tint.b, tint.a);
    }
    glPushMatrix();
    glTranslatef(float(x), float(y), 0);
    glRotatef(deg, 0, 0, 1);
    draw(hw - 2 * px, -py);
    glPopMatrix();
    if (tinted) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env);
        glColor4fv(colour);
    }
}

float fixed_degrees(fixed angle) {
    return angle * (1.0f / 65536) * (1.0f / 256) * 360;
}

} // namespace

void gl_draw_sprite(BITMAP*, BITMAP* sprite, int x, int y) {
    draw_bitmap(sprite, x, y, upright);
}

void gl_draw_sprite_ex(int index, int x, int y) {
    draw_index(index, x, y, upright);
}

void gl_draw_sprite_h_flip(BITMAP*, BITMAP* sprite, int x, int y) {
    draw_bitmap(sprite, x, y, mirrored);
}

void gl_draw_sprite_h_flip_ex(int index, int x, int y) {
    draw_index(index, x, y, mirrored);
}

void gl_draw_sprite_v_flip(BITMAP*, BITMAP* sprite, int x, int y) {
    draw_bitmap(sprite, x, y, upside_down);
}

void gl_pivot_sprite(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                     SpriteTint tint) {
    float deg = fixed_degrees(angle);
    pivot(x, y, sprite->w, cx, cy, deg, tint,
          [&](int dx, int dy) { gl_draw_sprite(bmp, sprite, dx, dy); });
}

void gl_pivot_sprite_h_flip(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                            SpriteTint tint) {
    float deg = fixed_degrees(angle);
    pivot(x, y, sprite->w, cx, cy, deg, tint,
          [&](int dx, int dy) { gl_draw_sprite_h_flip(bmp, sprite, dx, dy); });
}

// Upside down, the pivot is measured from the opposite corner.
void gl_pivot_sprite_v_flip(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                            SpriteTint tint) {
    float deg = fixed_degrees(angle);
    pivot(x, y, sprite->w, sprite->w - cx, sprite->h - cy, deg, tint,
          [&](int dx, int dy) { gl_draw_sprite_v_flip(bmp, sprite, dx, dy); });
}

void gl_pivot_sprite_ex(int index, int x, int y, int cx, int cy, float angle, SpriteTint tint) {
    BITMAP* bmp = datafile_bitmap(index);
    if (!bmp)
        return;
    pivot(x, y, bmp->w, cx, cy, static_cast<float>(angle * 180 / pi), tint,
          [&](int dx, int dy) { gl_draw_sprite_ex(index, dx, dy); });
}

void gl_pivot_sprite_h_flip_ex(int index, int x, int y, int cx, int cy, float angle,
                               SpriteTint tint) {
    BITMAP* bmp = datafile_bitmap(index);
    if (!bmp)
        return;
    pivot(x, y, bmp->w, cx, cy, static_cast<float>(angle * 180 / pi), tint,
          [&](int dx, int dy) { gl_draw_sprite_h_flip_ex(index, dx, dy); });
}

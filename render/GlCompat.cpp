#include "render/GlCompat.h"

#include <alleggl.h>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/Datafile.h"
#include "platform/Display.h"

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

// The box of a picture's pixels that are not the mask colour (px from its top left, right and
// bottom edges exclusive), by texture: only there can drawing it change the screen, as its
// other texels are (0, 0, 0, 0) and blend to nothing.
struct InkBox {
    int x0, y0, x1, y1;
};
std::map<GLuint, InkBox> ink_boxes;

InkBox ink_box(BITMAP* b) {
    const int mask = bitmap_mask_color(b);
    const bool words = bitmap_color_depth(b) == 32 && is_memory_bitmap(b);
    InkBox box{b->w, b->h, 0, 0};
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if ((words ? int(reinterpret_cast<const uint32_t*>(b->line[y])[x])
                       : getpixel(b, x, y)) != mask) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    return box;
}

} // namespace

void gl_install_textures() {
    textures_due = false;
    if (!data)
        return;
    texture.clear();
    ink_boxes.clear();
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
        ink_boxes[name] = ink_box(source);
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
GLuint bind_texture(uintptr_t key) {
    if (textures_due)
        gl_install_textures();
    const GLuint name = texture[key];
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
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

bool turning = false; // drawn by pivot, under a turned matrix: screen boxes are unknown

// Screen pixels a texel box can reach: linear filtering spreads a texel over its neighbours,
// and the projection sits a fraction of a pixel off the grid.
constexpr int INK_REACH = 2; // px

// A picture's quad drawn only within the screen box its ink can reach, when that leaves out
// enough of it to pay for the scissor: the same quad, so every pixel drawn is sampled exactly
// as before, and the pixels left out would have blended to what they show. A large picture
// (hills, clouds, a barn) is mostly transparent margin round its ink, which a software
// rasteriser samples and blends pixel by pixel all the same.
template <typename Emit>
void draw_inked(GLuint name, int x, int y, int w, int h, const QuadCoords& c, Emit emit) {
    const auto found = ink_boxes.find(name);
    if (turning || found == ink_boxes.end()) {
        emit();
        return;
    }
    InkBox b = found->second;
    if (b.x1 <= b.x0 || b.y1 <= b.y0)
        return;      // nothing but mask: drawing it changes nothing
    if (c.s[0] != 0) // mirrored
        b = {w - b.x1, b.y0, w - b.x0, b.y1};
    if (c.t[0] == 0) // upside down
        b = {b.x0, h - b.y1, b.x1, h - b.y0};
    const int64_t x0 = std::max<int64_t>(int64_t(x) + b.x0 - INK_REACH, 0);
    const int64_t y0 = std::max<int64_t>(int64_t(y) + b.y0 - INK_REACH, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + b.x1 + INK_REACH, SCREEN_W);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + b.y1 + INK_REACH, SCREEN_H);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int64_t whole = (std::min<int64_t>(int64_t(x) + w, SCREEN_W) - std::max(x, 0)) *
                          (std::min<int64_t>(int64_t(y) + h, SCREEN_H) - std::max(y, 0));
    if ((x1 - x0) * (y1 - y0) * 10 > whole * 9) {
        emit();
        return;
    }
    // Window coordinates count up from the bottom, unless the frames are drawn top-down.
    int box[4] = {int(x0), display_rows_top_down() ? int(y0) : SCREEN_H - int(y1), int(x1 - x0),
                  int(y1 - y0)};
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLint outer[4] = {0, 0, 0, 0};
    if (scissored) {
        glGetIntegerv(GL_SCISSOR_BOX, outer);
        const int left = std::max(box[0], outer[0]), bottom = std::max(box[1], outer[1]);
        const int right = std::min(box[0] + box[2], outer[0] + outer[2]);
        const int top = std::min(box[1] + box[3], outer[1] + outer[3]);
        if (right <= left || top <= bottom)
            return;
        box[0] = left;
        box[1] = bottom;
        box[2] = right - left;
        box[3] = top - bottom;
    } else {
        glEnable(GL_SCISSOR_TEST);
    }
    glScissor(box[0], box[1], box[2], box[3]);
    emit();
    if (scissored)
        glScissor(outer[0], outer[1], outer[2], outer[3]);
    else
        glDisable(GL_SCISSOR_TEST);
}

void draw_bitmap(BITMAP* sprite, int x, int y, const QuadCoords& c) {
    const GLuint name = bind_texture(reinterpret_cast<uintptr_t>(sprite));
    draw_inked(name, x, y, sprite->w, sprite->h, c,
               [&] { emit_quad_i(c, x, y, sprite->w, sprite->h); });
}

// An index that names no bitmap of the datafile draws nothing.
void draw_index(int index, int x, int y, const QuadCoords& c) {
    BITMAP* bmp = datafile_bitmap(index);
    if (!bmp)
        return;
    const GLuint name = bind_texture(static_cast<uintptr_t>(index));
    draw_inked(name, x, y, bmp->w, bmp->h, c, [&] { emit_quad_f(c, x, y, bmp->w, bmp->h); });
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
    turning = true;
    draw(hw - 2 * px, -py);
    turning = false;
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

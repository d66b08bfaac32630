// Allegro-style drawing calls that draw through OpenGL, and the textures of the datafile.
// The BITMAP* target of each call is accepted and ignored: everything goes to the current context.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <map>

// Orders registry keys; both datafile indices and bitmap addresses are keys.
struct TextureOrder {
    bool operator()(uintptr_t a, uintptr_t b) const;
};
using TextureRegistry = std::map<uintptr_t, unsigned, TextureOrder>;
extern TextureRegistry texture; // key -> OpenGL texture name

// Rebuilds the registry from data's bitmaps now. A bitmap whose pixels were released
// (datafile_release_pixels) takes its picture from datafile_reload_pixels instead.
void gl_install_textures();
// Empties the registry and leaves gl_install_textures to the first draw of a datafile picture:
// setup_screen's way, so the title menu, which shows none, never holds them.
void gl_install_textures_on_first_draw();

void gl_setcolor(int color);
void gl_rectfill(BITMAP* bmp, int x1, int y1, int x2, int y2, int color);
void gl_rect(BITMAP* bmp, int x1, int y1, int x2, int y2, int color);
void gl_polygon(BITMAP* bmp, int vertices, int* points, int color);
// While on, gl_polygon's polygons are held as the triangles the driver cuts them into (a fan
// from the first vertex) and drawn together in one draw, in order, when it is turned off or
// before the next gl_rectfill or gl_rect: the terrain's hundreds of small polygons a frame then
// cost one draw instead of one each, with the same pixels. Nothing else may be drawn meanwhile.
void gl_hold_polygons(bool on);

void gl_draw_sprite(BITMAP* bmp, BITMAP* sprite, int x, int y);
void gl_draw_sprite_ex(int index, int x, int y);
void gl_draw_sprite_h_flip(BITMAP* bmp, BITMAP* sprite, int x, int y);
void gl_draw_sprite_h_flip_ex(int index, int x, int y);
void gl_draw_sprite_v_flip(BITMAP* bmp, BITMAP* sprite, int x, int y);

// A colour the picture's own colours are multiplied by, and its opacity: the henchpig's own
// colouring of the shared pig frames, a translucent pig. White and opaque draws the picture as
// it is, and costs nothing more.
struct SpriteTint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const SpriteTint& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};
constexpr SpriteTint NO_TINT{};

// Angles: fixed 16.16 with 256.0 per turn, or radians for the _ex calls. (cx, cy) is the pivot:
// the picture point (2·cx - w/2, cy) stands on (x, y) and the picture turns about it, so with
// cx = w/2 and cy = h the bottom centre stays on (x, y) at every angle. A tinted call leaves the
// texture environment and the current colour as it found them.
void gl_pivot_sprite(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                     SpriteTint tint = NO_TINT);
void gl_pivot_sprite_h_flip(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                            SpriteTint tint = NO_TINT);
void gl_pivot_sprite_v_flip(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                            SpriteTint tint = NO_TINT);
void gl_pivot_sprite_ex(int index, int x, int y, int cx, int cy, float angle,
                        SpriteTint tint = NO_TINT);
void gl_pivot_sprite_h_flip_ex(int index, int x, int y, int cx, int cy, float angle,
                               SpriteTint tint = NO_TINT);

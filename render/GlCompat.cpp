// SKELETON
#include "render/GlCompat.h"
bool bmpHashStruct::operator()(uintptr_t a, uintptr_t b) const { return a < b; }
void install_textures() {}
void gl_setcolor(int) {}
void gl_rectfill(BITMAP*, int, int, int, int, int) {}
void gl_rect(BITMAP*, int, int, int, int, int) {}
void gl_polygon(BITMAP*, int, int*, int) {}
void gl_draw_sprite(BITMAP*, BITMAP*, int, int) {}
void gl_draw_sprite_ex(int, int, int) {}
void gl_draw_sprite_h_flip(BITMAP*, BITMAP*, int, int) {}
void gl_draw_sprite_h_flip_ex(int, int, int) {}
void gl_draw_sprite_v_flip(BITMAP*, BITMAP*, int, int) {}
void gl_pivot_sprite(BITMAP*, BITMAP*, int, int, int, int, fixed) {}
void gl_pivot_sprite_h_flip(BITMAP*, BITMAP*, int, int, int, int, fixed) {}
void gl_pivot_sprite_v_flip(BITMAP*, BITMAP*, int, int, int, int, fixed) {}
void gl_pivot_sprite_ex(int, int, int, int, int, float) {}
void gl_pivot_sprite_h_flip_ex(int, int, int, int, int, float) {}

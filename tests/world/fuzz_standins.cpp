// Link-time stand-ins for the fuzz target, which builds only the world module: loading a level
// never draws and never consults the pig.
#include "characters/Player.h"
#include "render/GlCompat.h"
#include "shell/Display.h"

DATAFILE* data = nullptr;
Player player;

Player::Player() {}
void Player::GainItem(int) {}

void gl_polygon(BITMAP*, int, int*, int) {}
void gl_rectfill(BITMAP*, int, int, int, int, int) {}
void gl_draw_sprite(BITMAP*, BITMAP*, int, int) {}
void gl_draw_sprite_ex(int, int, int) {}
void* datafile_object(int, int) {
    return nullptr;
}
BITMAP* datafile_bitmap(int) {
    return nullptr;
}
SAMPLE* datafile_sample(int) {
    return nullptr;
}

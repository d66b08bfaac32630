#include "gl_support.h"

void gl_test_reset() {
    allegro_gl_set_allegro_mode();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 255, 255);
}

Rgb gl_test_pixel(int x, int y) {
    uint8_t px[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, SCREEN_H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

std::vector<Rgb> gl_test_screen() {
    std::vector<uint8_t> buf(size_t(SCREEN_W) * SCREEN_H * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, SCREEN_W, SCREEN_H, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    std::vector<Rgb> out(size_t(SCREEN_W) * SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const uint8_t* p = &buf[(size_t(SCREEN_H - 1 - y) * SCREEN_W + x) * 4];
            out[size_t(y) * SCREEN_W + x] = {p[0], p[1], p[2]};
        }
    return out;
}

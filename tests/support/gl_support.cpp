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

bool gl_test_channel_centre(int channel, float* x, float* y) {
    const std::vector<Rgb> px = gl_test_screen();
    double sum = 0, sx = 0, sy = 0;
    for (int j = 0; j < SCREEN_H; j++)
        for (int i = 0; i < SCREEN_W; i++) {
            const Rgb& p = px[size_t(j) * SCREEN_W + i];
            const int v = channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            sum += v;
            sx += v * (i + 0.5);
            sy += v * (j + 0.5);
        }
    if (sum <= 0)
        return false;
    *x = float(sx / sum);
    *y = float(sy / sum);
    return true;
}

/*
 * Resets the OpenGL state for a test and reads drawn pixels from the back buffer, so reads must
 * come before the buffers are swapped. OpenGL counts rows from the bottom and callers count from
 * the top, so the reads convert y. gl_test_region builds on gl_test_region_words, and the
 * whole-screen read and the channel centre build on gl_test_region.
 */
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

std::vector<Rgb> gl_test_region(int x, int y, int w, int h) {
    const std::vector<uint32_t> words = gl_test_region_words(x, y, w, h);
    std::vector<Rgb> out(words.size());
    Rgb* o = out.data();
    // Rows are copied last to first, which turns the bottom-up read top-down.
    for (int j = h - 1; j >= 0; j--)
        for (const uint32_t *p = words.data() + size_t(j) * size_t(w), *end = p + w; p < end; p++)
            *o++ = {uint8_t(*p >> 16), uint8_t(*p >> 8), uint8_t(*p)};
    return out;
}

std::vector<uint32_t> gl_test_region_words(int x, int y, int w, int h) {
    // Read as the window stores its pixels (0xAARRGGBB), which the driver copies straight out.
    std::vector<uint32_t> words(size_t(w) * size_t(h));
    glReadBuffer(GL_BACK);
    // glReadPixels wants the region's lowest row: y = 10 with h = 20 on a screen 600 high starts
    // at row 570.
    glReadPixels(x, SCREEN_H - y - h, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, words.data());
    for (uint32_t& p : words)
        p &= 0xFFFFFF;
    return words;
}

std::vector<Rgb> gl_test_screen() {
    return gl_test_region(0, 0, SCREEN_W, SCREEN_H);
}

bool gl_test_channel_centre(int channel, float* x, float* y) {
    const std::vector<Rgb> px = gl_test_screen();
    double sum = 0, sx = 0, sy = 0;
    for (int j = 0; j < SCREEN_H; j++)
        for (int i = 0; i < SCREEN_W; i++) {
            const Rgb& p = px[size_t(j) * SCREEN_W + i];
            const int v = channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            sum += v;
            // Light of 255 in column 10 and 85 in column 11 gives a centre of 10.75.
            sx += v * (i + 0.5);
            sy += v * (j + 0.5);
        }
    // A dark channel would mean dividing by zero; x and y are left unchanged.
    if (sum <= 0)
        return false;
    *x = float(sx / sum);
    *y = float(sy / sum);
    return true;
}

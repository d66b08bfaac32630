// Today's drawing of a level, the plain way, for whole-screen comparisons: every shape of every
// terrain column drawn on its own as an OpenGL polygon or quad, with whatever blending and
// shading is in force, the scenery the index returns, and every food item.
#pragma once

#include <allegro.h>
#include <alleggl.h>
#include <algorithm>
#include <list>

#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace terrain_reference {

inline int ground(int k) {
    return k ? makecol(181, 117, 55) : makecol(159, 85, 12);
}

inline int strip_colour(int kind, int parity) {
    static const int rgb[4][2][3] = {{{0, 186, 22}, {23, 159, 12}},
                                     {{57, 165, 181}, {43, 147, 224}},
                                     {{222, 215, 10}, {229, 161, 42}},
                                     {{116, 86, 34}, {162, 118, 67}}};
    const int k = kind >= 0 && kind <= 3 ? kind : 0;
    const int* c = rgb[k][parity];
    return makecol(c[0], c[1], c[2]);
}

// The plain OpenGL shapes, one glBegin each, that the game's fill calls stand for.
inline void plain_polygon(int vertices, const int* points, int colour) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    glColor3ub(getr(colour), getg(colour), getb(colour));
    for (int i = 0; i < vertices; i++)
        glVertex2i(points[2 * i], points[2 * i + 1]);
    glEnd();
}

inline void plain_rectfill(int x1, int y1, int x2, int y2, int colour) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor3ub(getr(colour), getg(colour), getb(colour));
    glVertex2i(x1, y1);
    glVertex2i(x1, y2);
    glVertex2i(x2, y2);
    glVertex2i(x2, y1);
    glEnd();
}

// One column at a time: its strip, its body, then each 128-px band of its own.
inline void draw_reference(const Level& lv, int camX, int camY) {
    // The scenery the level asks its index for (held to drawing every piece elsewhere).
    std::list<SceneryPicture*> inView;
    lv.SceneryInView(&inView, camX, camY, SCREEN_W, SCREEN_H);
    for (SceneryPicture* o : inView)
        o->Draw(screen, camX, camY);
    const int n = int(lv.heights.size());
    const int start = std::max(camX / COLUMN_WIDTH - 5, 0);
    const int last = std::min(n - 1, start + 7 + SCREEN_W / COLUMN_WIDTH);
    for (int i = start; i < last; i++) {
        const int h0 = lv.heights[size_t(i)], h1 = lv.heights[size_t(i) + 1];
        const int kind = lv.kinds[size_t(i)];
        const int X = COLUMN_WIDTH * i - camX, Y0 = h0 - camY, Y1 = h1 - camY;
        int strip[10] = {X, Y0, X + 16, Y0 - 12, X + 19, Y1 - 12, X + 3, Y1 + 33, X, Y0 + 33};
        plain_polygon(5, strip, strip_colour(kind, i % 2));
        const int T = Y0 + 160 - ((h0 + 32) % 128);
        const int c = (i / 32) % 2;
        int body[8] = {X, Y0 + 32, X + 4, Y1 + 32, X + 4, T, X, T};
        const int bodyBand = (T + camY) / 128 - 1;
        plain_polygon(4, body,
                      kind == GROUND_ICE ? makecol(132, 233, 248) : ground((bodyBand + c) & 1));
        for (int y = T, b = (T + camY) / 128; y < SCREEN_H; y += 128, b++)
            plain_rectfill(X, y, X + 4, y + 128, ground((b + c) & 1));
    }
    for (Food* a : lv.food)
        a->Draw(screen, camX, camY);
}

} // namespace terrain_reference

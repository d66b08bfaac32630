#include "characters/Ghost.h"

#include <alleggl.h>

namespace {
constexpr float GHOST_ALPHA = 0.4f; // seen through: the live pig always reads as the player
} // namespace

void Ghost::Start(const Replay& best) {
    run = best;
    pig = Pig();
    pig.silent = true;
    pig.animPos = best.pigAnim;
    next = 0;
    clock = 0;
    active = !run.frames.empty();
}

void Ghost::Stop() {
    active = false;
    run = Replay();
}

void Ghost::Follow(float levelTime) {
    while (active && next < run.frames.size()) {
        const ReplayFrame& f = run.frames[next];
        if (clock + f.dt > levelTime)
            return;
        clock += f.dt;
        next++;
        // Only the pig's own step: its food, the chaser and the level's end are not its own.
        if (!f.interrupted)
            pig.UpdatePig(f.dt, f.input);
    }
    active = false; // the best run is over
}

void Ghost::Draw(int camX, int camY) {
    if (!active)
        return;
    // The pictures are drawn with the texture's own colours; here the current colour's alpha
    // is multiplied in, and the blending the game keeps on shows the scene through it.
    GLfloat colour[4];
    GLint mode = GL_MODULATE;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glEnable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, GHOST_ALPHA);
    pig.Draw(nullptr, camX, camY);
    glColor4fv(colour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    if (!blending)
        glDisable(GL_BLEND);
}

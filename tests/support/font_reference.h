// Fonts as AllegroGL used to give them to the game, for whole-screen comparisons with the text
// the game draws now.
#pragma once

#include <allegro.h>
#include <alleggl.h>

// AllegroGL's conversion as text_load_font made it before: with the driver building the mipmaps
// where it offers to. Null when the file cannot be loaded.
inline FONT* font_converted_the_old_way(const char* path, int size) {
    PALETTE pal;
    FONT* loaded = load_font(path, pal, &size);
    if (!loaded)
        return nullptr;
    select_palette(pal);
    FONT* converted =
        allegro_gl_convert_allegro_font_ex(loaded, AGL_FONT_TYPE_TEXTURED, -1.0, GL_ALPHA8);
    destroy_font(loaded);
    return converted;
}

// Every alpha texture of the context sampled linearly: AllegroGL's font textures among them.
inline void sample_alpha_textures_linearly() {
    GLuint probe = 0;
    glGenTextures(1, &probe); // names are handed out in order: none in use lies beyond it
    for (GLuint t = 1; t < probe; t++) {
        if (!glIsTexture(t))
            continue;
        glBindTexture(GL_TEXTURE_2D, t);
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        if (format == GL_ALPHA8)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glDeleteTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, 0);
}

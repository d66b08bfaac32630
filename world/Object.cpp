#include "world/Object.h"

#include "render/GlCompat.h"
#include "shell/Display.h"
#include "world/BinaryIO.h"

Object::Object(int x_, int y_, int flag_, int picture_)
    : x(x_), y(y_), picture(picture_), flag(flag_) {}

void Object::Serialize(FILE* file) {
    const int32_t rec[4] = {x, y, picture, flag};
    le32_write(file, rec, 4);
}

void Object::Deserialize(FILE* file) {
    int32_t rec[4];
    if (!le32_read(file, rec, 4))
        return;
    x = rec[0];
    y = rec[1];
    picture = rec[2];
    flag = rec[3];
}

// The picture number comes from a level file: anything that is not a bitmap of the
// loaded datafile draws nothing. A non-zero flag draws the same picture.
void Object::Draw(BITMAP*, int camX, int camY) {
    BITMAP* pic = datafile_bitmap(picture);
    if (pic)
        gl_draw_sprite(screen, pic, x - camX - 32, y - camY - 64);
}

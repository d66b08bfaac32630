#include "world/SceneryPicture.h"

#include <algorithm>

#include "render/GlCompat.h"
#include "platform/Datafile.h"
#include "world/BinaryIO.h"

SceneryPicture::SceneryPicture(int x_, int y_, int picture_, int flag_)
    : x(x_), y(y_), picture(picture_), flag(flag_) {}

void SceneryPicture::Serialize(FILE* file) {
    const int32_t rec[4] = {x, y, picture, flag};
    le32_write(file, rec, 4);
}

void SceneryPicture::Deserialize(FILE* file) {
    int32_t rec[4];
    if (!le32_read(file, rec, 4))
        return;
    x = rec[0];
    y = rec[1];
    picture = rec[2];
    flag = rec[3];
}

// Where a picture stands against its anchor, whatever its size.
constexpr int ANCHOR_DX = 32, ANCHOR_DY = 64; // px from the picture's left edge and top

// The picture number comes from a level file: anything that is not a bitmap of the
// loaded datafile draws nothing. A non-zero flag draws the same picture.
void SceneryPicture::Draw(BITMAP*, int camX, int camY) {
    BITMAP* pic = datafile_bitmap(picture);
    if (pic)
        gl_draw_sprite(screen, pic, x - camX - ANCHOR_DX, y - camY - ANCHOR_DY);
}

// Worked out afresh on each call: a pass over the datafile's few dozen objects costs nothing
// beside a frame, and follows every reload of the datafile.
PictureReach scenery_picture_reach() {
    int w = 0, h = 0;
    for (int i = 0; data && data[i].type != DAT_END; i++) {
        if (data[i].type != DAT_BITMAP)
            continue;
        const BITMAP* b = static_cast<const BITMAP*>(data[i].dat);
        w = std::max(w, b->w);
        h = std::max(h, b->h);
    }
    if (w == 0 && h == 0)
        return {0, 0, 0, 0};
    return {ANCHOR_DX, ANCHOR_DY, std::max(w - ANCHOR_DX, 0), std::max(h - ANCHOR_DY, 0)};
}

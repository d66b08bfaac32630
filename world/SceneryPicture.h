// One scenery picture standing in the level, anchored at the bottom centre of a 64 x 64 box.
#pragma once

#include <allegro.h>
#include <cstdint>
#include "world/SceneryIndex.h"

class SceneryPicture : public Serializable {
  public:
    int32_t x, y;    // anchor: bottom centre of the picture
    int32_t picture; // datafile index
    int32_t flag;

    SceneryPicture(int x, int y, int picture, int flag); // in the order the file stores them

    void Serialize(FILE* file) override; // 16 bytes: x, y, picture, flag
    void Deserialize(FILE* file) override;
    void Draw(BITMAP* bmp, int camX, int camY);
};

// How far a picture drawn by SceneryPicture::Draw can reach from its anchor, over the bitmaps of
// the loaded datafile (every bitmap can be a scenery picture): 32 px to the left and 64 up, and the
// rest of the widest and the tallest picture to the right and down. All 0 without a datafile. A
// drawing query widened by these finds every object whose picture shows.
struct PictureReach {
    int left, up, right, down; // px
};
PictureReach scenery_picture_reach();

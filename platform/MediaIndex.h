// The objects of the media datafile "media/grubbo.dat" that the game reads at a fixed index,
// under their NAMEs in assets/media/manifest.txt (which fixes every object's index). Scenery
// pictures are not listed here: a level file names them by number. Read every object through
// datafile_bitmap or datafile_sample (platform/Display.h).
#pragma once

#include <allegro.h>

namespace media {

enum Index : int {
    APPLE = 4, // food pictures, by food kind
    BANANA,
    EGG,
    CARROT,
    TED = 8, // portraits, 64 x 64
    NARVELL,
    GRUBBO,
    PIG00 = 11, // pig frames 0 to 11, shared by both pigs; PIG00 gives every frame's size
    PIG01,
    PIG02,
    PIG03,
    PIG04,
    PIG05,
    PIG06, // never shown
    PIG07,
    PIG08,
    PIG09,
    PIG10,
    PIG11,
    SND_APPLE = 23, // pick-up sounds, by food kind
    SND_BANANA,
    SND_EGG,
    SND_CARROT,
    SND_JUMP = 27,
    SND_LOSE = 28,
};

constexpr int PORTRAIT_SIDE = 64; // px: the cutscene frames each portrait at this size

// What the game relies on at each fixed index; checked once when the datafile is loaded.
enum class Shape {
    ANY,         // any size (food is centred on its item)
    PORTRAIT,    // PORTRAIT_SIDE x PORTRAIT_SIDE
    AS_PIG_FRAME // the size of PIG00 (frames are pivoted by that size)
};
struct FixedObject {
    int index;
    const char* name; // the object's NAME property
    int type;         // DAT_BITMAP or DAT_SAMPLE
    Shape shape;
};

constexpr FixedObject fixed_objects[] = {
    {APPLE, "APPLE", DAT_BITMAP, Shape::ANY},
    {BANANA, "BANANA", DAT_BITMAP, Shape::ANY},
    {EGG, "EGG", DAT_BITMAP, Shape::ANY},
    {CARROT, "CARROT", DAT_BITMAP, Shape::ANY},
    {TED, "TED", DAT_BITMAP, Shape::PORTRAIT},
    {NARVELL, "NARVELL", DAT_BITMAP, Shape::PORTRAIT},
    {GRUBBO, "GRUBBO", DAT_BITMAP, Shape::PORTRAIT},
    {PIG00, "PIG00", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG01, "PIG01", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG02, "PIG02", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG03, "PIG03", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG04, "PIG04", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG05, "PIG05", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG06, "PIG06", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG07, "PIG07", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG08, "PIG08", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG09, "PIG09", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG10, "PIG10", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {PIG11, "PIG11", DAT_BITMAP, Shape::AS_PIG_FRAME},
    {SND_APPLE, "SND_APPLE", DAT_SAMPLE, Shape::ANY},
    {SND_BANANA, "SND_BANANA", DAT_SAMPLE, Shape::ANY},
    {SND_EGG, "SND_EGG", DAT_SAMPLE, Shape::ANY},
    {SND_CARROT, "SND_CARROT", DAT_SAMPLE, Shape::ANY},
    {SND_JUMP, "SND_JUMP", DAT_SAMPLE, Shape::ANY},
    {SND_LOSE, "SND_LOSE", DAT_SAMPLE, Shape::ANY},
};

} // namespace media

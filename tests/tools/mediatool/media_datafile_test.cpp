// The built media/grubbo.dat, checked against the manifest the game and the levels rely on.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Media.h"
#include "platform/DatafileCheck.h"
#include "platform/MediaIndex.h"

namespace {

// Loads the manifest and then the datafile once. If the manifest can't be read, error holds the
// reason and d stays null; if only the datafile fails to load, error stays empty and d is null, so
// the first test checks the two separately. The destructor frees the objects, so no bitmap or
// sample pointer taken from d may outlive this.
struct Loaded {
    DATAFILE* d = nullptr;
    std::vector<MediaEntry> manifest;
    std::string error;
    Loaded() {
        if (!media_read_manifest(GRUBBO_MANIFEST, manifest, error))
            return;
        d = load_datafile(GRUBBO_MEDIA_DAT);
    }
    ~Loaded() {
        if (d)
            unload_datafile(d);
    }
};

// Built on the first call and shared by every test here, so the file is read once. Tests must not
// change what it holds, and each asserts that d is not null before indexing it.
const Loaded& shipped() {
    static Loaded loaded;
    return loaded;
}

// The cast is unchecked: index must name an object of type DAT_BITMAP, and d must have loaded.
BITMAP* bitmap_at(int index) {
    return static_cast<BITMAP*>(shipped().d[index].dat);
}

// Transparency is one bit: a pixel either equals the mask colour for the bitmap's depth or is
// fully drawn.
bool opaque(BITMAP* b, int x, int y) {
    return getpixel(b, x, y) != bitmap_mask_color(b);
}

// Mean column of the opaque pixels in the bottom row, or -1 if there are none.
double bottom_row_centre(BITMAP* b) {
    double sum = 0;
    int n = 0;
    for (int x = 0; x < b->w; ++x)
        if (opaque(b, x, b->h - 1)) {
            sum += x;
            ++n;
        }
    // Columns count from 0, so opaque columns 4 to 7 give 22 / 4 = 5.5. Since -1 can't be a real
    // mean, callers test for >= 0 to learn whether anything touches the bottom row.
    return n ? sum / n : -1;
}

int opaque_count(BITMAP* b) {
    int n = 0;
    for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x)
            n += opaque(b, x, y);
    return n;
}

// Frame f is read at first_pig + f, so the twelve frames must keep consecutive indices in the
// manifest.
constexpr int first_pig = media::PIG00, pig_frames = 12;

} // namespace

TEST(MediaDatafile, LoadsWithEveryManifestEntryAtItsIndexKindAndName) {
    ASSERT_TRUE(shipped().error.empty()) << shipped().error;
    ASSERT_NE(shipped().d, nullptr) << "cannot load " << GRUBBO_MEDIA_DAT;
    int count = 0;
    // Allegro ends a datafile's object array with a DAT_END entry; there is no stored count to
    // read.
    while (shipped().d[count].type != DAT_END)
        ++count;
    // This has to stop the test on a mismatch, because the loop below indexes d by manifest entry.
    ASSERT_EQ(count, int(shipped().manifest.size()));
    for (const MediaEntry& e : shipped().manifest) {
        SCOPED_TRACE(e.name);
        const DATAFILE& obj = shipped().d[e.index];
        EXPECT_EQ(obj.type, e.sample ? DAT_SAMPLE : DAT_BITMAP);
        EXPECT_STREQ(get_datafile_property(&obj, DAT_ID('N', 'A', 'M', 'E')), e.name.c_str());
        // The kind check above does not end the test, so a sample found where a bitmap was due
        // must be kept away from the bitmap cast.
        if (obj.type == DAT_BITMAP) {
            EXPECT_EQ(bitmap_color_depth(bitmap_at(e.index)), 32);
        }
    }
}

TEST(MediaDatafile, PassesTheChecksTheGameMakesWhenItLoadsIt) {
    std::string why;
    // Works from the path alone, so it runs even when the load failed; the contents check below
    // needs the loaded objects.
    EXPECT_TRUE(datafile_check_file(GRUBBO_MEDIA_DAT, why)) << why;
    ASSERT_NE(shipped().d, nullptr);
    EXPECT_TRUE(datafile_check_contents(shipped().d, why)) << why;
}

TEST(MediaDatafile, TheIndicesTheGameUsesHoldTheirKinds) {
    ASSERT_NE(shipped().d, nullptr);
    for (const media::FixedObject& o : media::fixed_objects)
        EXPECT_EQ(shipped().d[o.index].type, o.type) << o.name;
}

TEST(MediaDatafile, PigFramesShareOneSizeAndStandOnTheBottomCentre) {
    ASSERT_NE(shipped().d, nullptr);
    BITMAP* first = bitmap_at(first_pig);
    for (int f = 0; f < pig_frames; ++f) {
        BITMAP* b = bitmap_at(first_pig + f);
        EXPECT_EQ(b->w, first->w) << "frame " << f;
        EXPECT_EQ(b->h, first->h) << "frame " << f;
    }
    // Frames on the ground put their feet on the bottom row around the centre column.
    for (int f : {0, 1, 2, 3, 9, 10, 11}) {
        const double centre = bottom_row_centre(bitmap_at(first_pig + f));
        EXPECT_GE(centre, 0) << "frame " << f << " has no feet on the bottom row";
        // The tolerance is an eighth of the width each way: a frame 64 wide must have its mean
        // foot column between 24 and 40.
        EXPECT_NEAR(centre, first->w / 2.0, first->w / 8.0) << "frame " << f;
    }
}

TEST(MediaDatafile, PigFrameSixIsTheStandingFrame) {
    ASSERT_NE(shipped().d, nullptr);
    BITMAP* stand = bitmap_at(first_pig);
    BITMAP* six = bitmap_at(first_pig + 6);
    // Sizes must match first, since the loop walks frame 0's bounds and getpixel gives -1 outside
    // a bitmap.
    ASSERT_EQ(six->w, stand->w);
    ASSERT_EQ(six->h, stand->h);
    for (int y = 0; y < stand->h; ++y)
        for (int x = 0; x < stand->w; ++x)
            ASSERT_EQ(getpixel(six, x, y), getpixel(stand, x, y)) << x << "," << y;
}

TEST(MediaDatafile, PortraitsAndFoodHaveTheSizesTheirDrawingExpects) {
    ASSERT_NE(shipped().d, nullptr);
    for (int i : {media::TED, media::NARVELL, media::GRUBBO}) {
        EXPECT_EQ(bitmap_at(i)->w, media::PORTRAIT_SIDE) << "portrait " << i;
        EXPECT_EQ(bitmap_at(i)->h, media::PORTRAIT_SIDE) << "portrait " << i;
    }
    for (int i = media::APPLE; i <= media::CARROT; ++i) {
        // Only the longer side is limited, so a 30 by 20 picture passes.
        const int side = std::max(bitmap_at(i)->w, bitmap_at(i)->h);
        EXPECT_GE(side, 24) << "food " << i;
        EXPECT_LE(side, 32) << "food " << i;
    }
}

// The pictures of the sky and the horizon, which stand on nothing.
static bool sky_piece(const std::string& name) {
    // Matches by prefix. The underscore keeps CLOUD_ from matching CLOUDLET_NOON, which is why
    // CLOUDLET_ is listed too. A ground picture whose name starts with one of these would skip the
    // bottom row check.
    for (const char* kind :
         {"BIRDS", "SUN_", "CLOUD_", "CLOUDLET_", "STREAK_", "HILLS_", "KNOLL_", "FARAWAY_"})
        if (name.compare(0, strlen(kind), kind) == 0)
            return true;
    return false;
}

TEST(MediaDatafile, SceneryStandsAtTrueScaleAgainstThePig) {
    ASSERT_NE(shipped().d, nullptr);
    const BITMAP* pig = bitmap_at(first_pig);
    // Every other bitmap is scenery, drawn at its own size; kept small enough to be a cheap
    // texture, and a ground picture stands on its bottom row.
    std::map<std::string, BITMAP*> scenery;
    for (const MediaEntry& e : shipped().manifest) {
        if (e.sample || (e.index >= media::APPLE && e.index <= media::PIG11))
            continue;
        SCOPED_TRACE(e.name);
        BITMAP* b = bitmap_at(e.index);
        // Kept by name for the scale rules and the sky check below.
        scenery[e.name] = b;
        EXPECT_GE(std::min(b->w, b->h), 8);
        EXPECT_LE(std::max(b->w, b->h), 320);
        if (!sky_piece(e.name)) {
            EXPECT_GE(bottom_row_centre(b), 0) << "nothing stands on the bottom row";
        }
    }
    // Limits are ratios, so they follow the pig if it is redrawn. With a pig 40 high, BARN must be
    // 100 to 120 high. A minimum of 0 sets no lower limit, and width has no upper ratio, only the
    // 320 pixel cap above.
    const struct {
        const char* name;
        double minHeight, maxHeight; // times the pig's height
        double minWidth;             // times the pig's width
    } rules[] = {
        {"HENHOUSE", 2, 3, 2},      {"BARN", 2.5, 3, 2.4},
        {"STABLE", 2, 3, 2.6},      {"FARMHOUSE", 2.5, 3, 2.8},
        {"WINDMILL", 2.5, 3, 1.4},  {"OAK_TREE", 2.5, 3, 2},
        {"APPLE_TREE", 2, 3, 1.3},  {"APPLE_TREE_TALL", 2.5, 3, 1},
        {"TRACTOR", 1.5, 2.2, 1.5}, {"WELL", 1.5, 2.2, 1.2},
        {"HORSE", 1.8, 2.5, 1.4},   {"CART", 1.5, 2, 1.5},
        {"SCARECROW", 1.5, 2.5, 1}, {"FENCE", 0.6, 1.2, 2},
        {"ROCK", 0, 0.7, 0},        {"FLOWERS", 0, 0.8, 0},
        {"CHICKS", 0, 0.6, 0},      {"NEST", 0, 0.6, 0},
        {"BASKET", 0, 0.8, 0},      {"HEN", 0, 1, 0},
        {"FEEDSACK", 0, 1, 0},      {"PUMPKINS", 0, 1, 0},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.name);
        // Must stop here on a missing name: the map's operator[] would insert a null pointer, and
        // the next lines read through it.
        ASSERT_TRUE(scenery.count(r.name));
        const BITMAP* b = scenery[r.name];
        EXPECT_GE(b->h, r.minHeight * pig->h);
        EXPECT_LE(b->h, r.maxHeight * pig->h);
        EXPECT_GE(b->w, r.minWidth * pig->w);
    }
    // Each time of day has its whole sky.
    for (const char* time : {"MORNING", "NOON", "LATE", "DUSK"})
        for (const char* kind : {"SUN", "CLOUD", "CLOUDLET", "STREAK", "HILLS", "KNOLL", "FARAWAY"})
            EXPECT_TRUE(scenery.count(std::string(kind) + "_" + time)) << kind << "_" << time;
}

TEST(MediaDatafile, CutOutPicturesHaveBothTransparentAndOpaquePixels) {
    ASSERT_NE(shipped().d, nullptr);
    for (const MediaEntry& e : shipped().manifest) {
        // Portraits are exempt, so they may fill their whole rectangle.
        if (e.sample || (e.index >= media::TED && e.index <= media::GRUBBO))
            continue;
        BITMAP* b = bitmap_at(e.index);
        const int n = opaque_count(b);
        // For a 32 by 32 picture the count must be from 103 to 1023: above 1024 / 10, which rounds
        // down to 102, and below the full 1024.
        EXPECT_GT(n, b->w * b->h / 10) << e.name << " is almost empty";
        EXPECT_LT(n, b->w * b->h) << e.name << " has no transparent pixel";
    }
}

TEST(MediaDatafile, SoundsAreSixteenBitMonoAndNotSilent) {
    ASSERT_NE(shipped().d, nullptr);
    for (int i = media::SND_APPLE; i <= media::SND_LOSE; ++i) {
        const SAMPLE* s = static_cast<SAMPLE*>(shipped().d[i].dat);
        EXPECT_EQ(s->bits, 16) << i;
        EXPECT_EQ(s->stereo, 0) << i;
        EXPECT_GT(s->freq, 0) << i;
        ASSERT_GT(s->len, 0u) << i;
        // Allegro keeps 16-bit samples unsigned, with silence at 0x8000, so loudness is the
        // distance from that midpoint. len counts samples, not bytes, which makes it the right
        // bound for this pointer.
        const uint16_t* data = static_cast<const uint16_t*>(s->data);
        int peak = 0;
        for (unsigned long k = 0; k < s->len; ++k)
            peak = std::max(peak, std::abs(int(data[k]) - 0x8000));
        // 0x800 is a sixteenth of the full swing of 0x8000. A peak value of 0x8900 is 0x900 from
        // the middle and passes.
        EXPECT_GT(peak, 0x800) << "sample " << i << " is silent";
    }
}

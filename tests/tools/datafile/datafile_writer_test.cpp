// The datafile writer, proved through Allegro's own loader at colour depth 32.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "DatafileWriter.h"
#include "scratch_dir.h"

namespace {

// Holds a loaded datafile for the length of a test and unloads it at the end of the scope, also
// when an ASSERT returns early. A failed load leaves d null, so tests assert d before they call
// Count or index it.
struct Datafile {
    DATAFILE* d = nullptr;
    explicit Datafile(const std::string& path) : d(load_datafile(path.c_str())) {}
    ~Datafile() {
        if (d)
            unload_datafile(d);
    }
    // Allegro closes the object array with an entry of type DAT_END, which is not counted; an
    // empty datafile therefore gives 0. Needs d to be non-null.
    int Count() const {
        int n = 0;
        while (d[n].type != DAT_END)
            ++n;
        return n;
    }
};

// The directory is made at the first call and shared by all later ones in the process, so each
// test needs a leaf name of its own.
std::string scratch_path(const char* leaf) {
    static ScratchDir dir("datafile");
    return dir.File(leaf);
}

// Allegro returns an empty string, not null, for a property that is absent, so an object without a
// name compares equal to "".
std::string name_of(const DATAFILE& obj) {
    return get_datafile_property(&obj, DAT_ID('N', 'A', 'M', 'E'));
}

// Pixels go row by row as 0xRRGGBB. Red follows x, green follows y and blue both, so swapped axes
// or channels show up: pixel (1, 0) is red 48, green 7, blue 200, or 0x3007c8.
std::vector<uint32_t> pattern(int w, int h) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(uint32_t((x * 37 + 11) & 0xff) << 16 | uint32_t((y * 53 + 7) & 0xff) << 8 |
                         uint32_t((x * y + 200) & 0xff));
    return px;
}

} // namespace

struct BitmapCase {
    const char* name;
    int w, h;
    std::vector<uint32_t> pixels; // empty: use pattern(w, h)
};

// The cases include a single pixel, a height of 300 that does not fit in one byte, and 0xff00fe,
// one step away from the magenta that Allegro treats as transparent.
TEST(DatafileWriter, BitmapsLoadWithTheirSizeAndEveryPixel) {
    const std::vector<BitmapCase> cases = {
        {"ONE", 1, 1, {0x123456}},
        {"MASKED", 3, 2, {0xff00ff, 0x000000, 0xffffff, 0xff00fe, 0x3b2414, 0xff00ff}},
        {"ODD_WIDTH", 5, 7, {}},
        {"PIG_SIZED", 64, 48, {}},
        {"TALL", 2, 300, {}},
    };
    DatafileWriter w;
    for (const BitmapCase& c : cases)
        ASSERT_TRUE(w.AddBitmap(c.name, c.w, c.h, c.pixels.empty() ? pattern(c.w, c.h) : c.pixels))
            << w.Error();
    const std::string path = scratch_path("bitmaps.dat");
    ASSERT_TRUE(w.Write(path)) << w.Error();

    Datafile df(path);
    ASSERT_NE(df.d, nullptr);
    // Must hold before the loop, which indexes the loaded array by the number of cases and would
    // otherwise run past its end marker.
    ASSERT_EQ(df.Count(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const BitmapCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(df.d[i].type, DAT_BITMAP);
        EXPECT_EQ(name_of(df.d[i]), c.name);
        // dat is an untyped pointer; the type check above is what makes this cast valid.
        BITMAP* bmp = static_cast<BITMAP*>(df.d[i].dat);
        ASSERT_EQ(bmp->w, c.w);
        ASSERT_EQ(bmp->h, c.h);
        EXPECT_EQ(bitmap_color_depth(bmp), 32);
        const std::vector<uint32_t> px = c.pixels.empty() ? pattern(c.w, c.h) : c.pixels;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t want = px[size_t(y * c.w + x)];
                const int got = getpixel(bmp, x, y);
                // Channels are compared one by one through Allegro's getters, because the order of
                // the channels inside a 32-bit pixel depends on the graphics setup.
                ASSERT_EQ(getr32(got), int(want >> 16 & 0xff)) << x << "," << y;
                ASSERT_EQ(getg32(got), int(want >> 8 & 0xff)) << x << "," << y;
                ASSERT_EQ(getb32(got), int(want & 0xff)) << x << "," << y;
                // Only exact magenta may become the transparent colour.
                EXPECT_EQ(got == bitmap_mask_color(bmp), want == 0xff00ff) << x << "," << y;
            }
    }
}

// Samples are unsigned 16-bit values, as Allegro keeps them, so silence is the midpoint 0x8000 and
// not 0.
struct SampleCase {
    const char* name;
    int freq;
    std::vector<uint16_t> data;
};

TEST(DatafileWriter, SamplesLoadAsSixteenBitMonoWithRateAndData) {
    std::vector<uint16_t> ramp;
    // The last value is 4999 * 13 = 64987, still below 65536, so the ramp never wraps and all its
    // values differ.
    for (int i = 0; i < 5000; ++i)
        ramp.push_back(uint16_t(i * 13));
    const std::vector<SampleCase> cases = {
        {"SILENT", 22050, std::vector<uint16_t>(100, 0x8000)},
        {"EXTREMES", 44100, {0x0000, 0xffff, 0x8000, 0x0001, 0xfffe}},
        {"SINGLE", 8000, {0x1234}},
        {"RAMP", 11025, ramp},
    };
    DatafileWriter w;
    for (const SampleCase& c : cases)
        ASSERT_TRUE(w.AddSample(c.name, c.freq, c.data)) << w.Error();
    const std::string path = scratch_path("samples.dat");
    ASSERT_TRUE(w.Write(path)) << w.Error();

    Datafile df(path);
    ASSERT_NE(df.d, nullptr);
    ASSERT_EQ(df.Count(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const SampleCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(df.d[i].type, DAT_SAMPLE);
        EXPECT_EQ(name_of(df.d[i]), c.name);
        const SAMPLE* s = static_cast<SAMPLE*>(df.d[i].dat);
        EXPECT_EQ(s->bits, 16);
        EXPECT_EQ(s->stereo, 0);
        EXPECT_EQ(s->freq, c.freq);
        // len counts samples, not bytes: the ramp must give 5000, not 10000. The copy below relies
        // on this, as it steps through the data in 16-bit units.
        ASSERT_EQ(s->len, c.data.size());
        const uint16_t* got = static_cast<const uint16_t*>(s->data);
        EXPECT_EQ(std::vector<uint16_t>(got, got + s->len), c.data);
    }
}

TEST(DatafileWriter, MixedObjectsKeepTheirOrderAndAreFoundByName) {
    DatafileWriter w;
    ASSERT_TRUE(w.AddBitmap("FIRST", 2, 2, pattern(2, 2)));
    ASSERT_TRUE(w.AddSample("SND_SECOND", 22050, {1, 2, 3}));
    ASSERT_TRUE(w.AddBitmap("Third_Pic", 4, 1, pattern(4, 1)));
    ASSERT_TRUE(w.AddBitmap("", 1, 1, {0})); // no name: no property
    // The nameless bitmap counts as an object like the others; it only lacks the name property.
    EXPECT_EQ(w.Count(), 4);
    const std::string path = scratch_path("mixed.dat");
    ASSERT_TRUE(w.Write(path)) << w.Error();

    Datafile df(path);
    ASSERT_NE(df.d, nullptr);
    ASSERT_EQ(df.Count(), 4);
    const int types[] = {DAT_BITMAP, DAT_SAMPLE, DAT_BITMAP, DAT_BITMAP};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(df.d[i].type, types[i]) << i;
    EXPECT_EQ(name_of(df.d[3]), "");

    const struct {
        const char* query;
        int index;
    } lookups[] = {{"FIRST", 0}, {"snd_second", 1}, {"THIRD_PIC", 2}};
    // Allegro's lookup ignores case, so snd_second finds SND_SECOND. Comparing addresses inside
    // df.d shows that the name belongs to the object at that position, not just to some object.
    for (const auto& l : lookups) {
        const DATAFILE* found = find_datafile_object(df.d, l.query);
        ASSERT_NE(found, nullptr) << l.query;
        EXPECT_EQ(found, &df.d[l.index]) << l.query;
    }
    EXPECT_EQ(find_datafile_object(df.d, "MISSING"), nullptr);
}

TEST(DatafileWriter, AnEmptyDatafileLoadsWithNoObjects) {
    DatafileWriter w;
    const std::string path = scratch_path("empty.dat");
    ASSERT_TRUE(w.Write(path)) << w.Error();
    Datafile df(path);
    ASSERT_NE(df.d, nullptr);
    EXPECT_EQ(df.Count(), 0);
}

TEST(DatafileWriter, RefusesBadObjectsAndKeepsTheFileAsItWas) {
    DatafileWriter w;
    ASSERT_TRUE(w.AddBitmap("KEEP", 1, 1, {0x00ff00}));
    // The serialized bytes of the one good object are the reference: a refused call must leave no
    // trace in them, not even a partly added header or name.
    const std::vector<uint8_t> before = w.Bytes();

    // Each entry is wrong in one respect. The name with a NUL is built with its length of 3, since
    // the plain literal would end after the A.
    const struct {
        const char* what;
        bool (*add)(DatafileWriter&);
    } bad[] = {
        {"zero width", [](DatafileWriter& d) { return d.AddBitmap("B", 0, 1, {}); }},
        {"negative height", [](DatafileWriter& d) { return d.AddBitmap("B", 1, -1, {}); }},
        {"too wide",
         [](DatafileWriter& d) {
             // The 40000 pixels match the width, so the width alone is the reason for the refusal.
             return d.AddBitmap("B", 40000, 1, std::vector<uint32_t>(40000));
         }},
        {"short pixels",
         [](DatafileWriter& d) {
             return d.AddBitmap("B", 2, 2, {1, 2, 3});
         }},
        {"long pixels",
         [](DatafileWriter& d) {
             return d.AddBitmap("B", 1, 1, {1, 2});
         }},
        {"NUL in name",
         [](DatafileWriter& d) { return d.AddBitmap(std::string("A\0B", 3), 1, 1, {1}); }},
        {"empty sample", [](DatafileWriter& d) { return d.AddSample("S", 22050, {}); }},
        {"zero rate", [](DatafileWriter& d) { return d.AddSample("S", 0, {1}); }},
        {"rate too high", [](DatafileWriter& d) { return d.AddSample("S", 70000, {1}); }},
    };
    // All refusals go to the same writer in turn, so anything one of them left behind would also
    // show in the checks after it.
    for (const auto& b : bad) {
        EXPECT_FALSE(b.add(w)) << b.what;
        EXPECT_FALSE(w.Error().empty()) << b.what;
        EXPECT_EQ(w.Count(), 1) << b.what;
        EXPECT_EQ(w.Bytes(), before) << b.what;
    }
}

TEST(DatafileWriter, AFailedWriteReportsItAndLeavesNoFile) {
    DatafileWriter w;
    ASSERT_TRUE(w.AddBitmap("X", 1, 1, {0}));
    // The parent directory does not exist, so the file cannot be created; the message must name
    // the path that failed.
    const std::string path = scratch_path("no-such-dir/out.dat");
    EXPECT_FALSE(w.Write(path));
    EXPECT_NE(w.Error().find("no-such-dir"), std::string::npos) << w.Error();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(DatafileWriter, RewritingReplacesTheOldFileWhole) {
    // Both writers use the same path, the larger file first: 64 x 64 pixels, then one sample.
    // Anything left of the first would show up in the second load.
    const std::string path = scratch_path("rewrite.dat");
    DatafileWriter big;
    ASSERT_TRUE(big.AddBitmap("BIG", 64, 64, pattern(64, 64)));
    ASSERT_TRUE(big.Write(path));
    DatafileWriter small;
    ASSERT_TRUE(small.AddSample("SMALL", 22050, {0x8000}));
    ASSERT_TRUE(small.Write(path));
    // No file with the .part suffix may remain beside the finished one after a successful write.
    EXPECT_NE(access((path + ".part").c_str(), F_OK), 0);

    Datafile df(path);
    ASSERT_NE(df.d, nullptr);
    ASSERT_EQ(df.Count(), 1);
    EXPECT_EQ(df.d[0].type, DAT_SAMPLE);
}

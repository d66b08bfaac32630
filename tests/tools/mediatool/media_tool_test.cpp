// The media tool's manifest reader and the one-bit transparency rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Media.h"
#include "scratch_dir.h"

namespace {

std::string scratch_file(const std::string& leaf, const std::string& text) {
    // One directory serves all calls in the run, so writing the same leaf again replaces the
    // earlier text.
    static ScratchDir dir("media");
    const std::string path = dir.File(leaf);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // caller opens the path.
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(MediaMask, PixelsFollowTheOneBitRule) {
    // Alpha 0x7f becomes the mask and 0x80 is kept, which fixes the threshold. Kept colours are
    // divided by their coverage: in 0x80402010, red 0x40 is 64 * 255 / 128 = 127.5, rounded to
    // 0x80. A result equal to the mask loses one step of red, and this has to happen after the
    // division, as the half-covered magenta shows.
    const struct {
        uint32_t argb; // premultiplied, as cairo stores it
        uint32_t want;
    } cases[] = {
        {0x00000000, media_mask}, // empty
        {0x7f7f7f7f, media_mask}, // just under half covered
        {0x80402010, 0x804020},   // just over half: colour un-premultiplied
        {0xff3b2414, 0x3b2414},   // opaque outline brown stays as it is
        {0xffff00ff, 0xfe00ff},   // opaque magenta would vanish: nudged
        {0x80800080, 0xfe00ff},   // half-covered magenta un-premultiplies to magenta: nudged
        {0xc0c0c0c0, 0xffffff},   // white at three quarters
        {0xffffffff, 0xffffff},   {0xff000000, 0x000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_mask_pixel(c.argb), c.want) << std::hex << c.argb;
}

TEST(MediaManifest, ReadsEntriesInIndexOrder) {
    // Covers what the reader must skip or accept: comments at the margin or indented, blank lines,
    // runs of spaces, tabs, and free words after the name. The last entry has no such words, so
    // they are optional.
    const std::string path =
        scratch_file("good.txt", "# index kind NAME what\n"
                                 "\n"
                                 "0   bitmap  SIGN_START  a sign\n"
                                 "1   sample  SND_APPLE   crunch, with more words\n"
                                 "  # an indented comment\n"
                                 "2\tbitmap\tPIG00\n");
    std::vector<MediaEntry> entries;
    std::string error;
    ASSERT_TRUE(media_read_manifest(path, entries, error)) << error;
    // Guards the indexing in the loop below.
    ASSERT_EQ(entries.size(), 3u);
    const struct {
        int index;
        bool sample;
        const char* name;
    } want[] = {{0, false, "SIGN_START"}, {1, true, "SND_APPLE"}, {2, false, "PIG00"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].index, want[i].index);
        EXPECT_EQ(entries[i].sample, want[i].sample);
        EXPECT_EQ(entries[i].name, want[i].name);
    }
}

TEST(MediaManifest, RefusesLayoutsThatWouldMoveObjects) {
    const struct {
        const char* what;
        const char* text;
        const char* mention; // part of the message
    } cases[] = {
        {"gap", "0 bitmap A\n2 bitmap B\n", ":2:"},
        {"not from zero", "1 bitmap A\n", ":1:"},
        {"out of order", "0 bitmap A\n1 bitmap B\n1 bitmap C\n", ":3:"},
        {"unknown kind", "0 bitmap A\n1 midi B\n", "midi"},
        {"duplicate name", "0 bitmap A\n1 sample A\n", "twice"},
        {"no name", "0 bitmap\n", ":1:"},
        {"nothing", "# only a comment\n", "no entries"},
    };
    for (const auto& c : cases) {
        // Starts with one dummy entry so that the size check can show a failed read leaves the
        // caller's list alone, even when good lines came before the bad one.
        std::vector<MediaEntry> entries = {MediaEntry{}};
        std::string error;
        EXPECT_FALSE(media_read_manifest(scratch_file("bad.txt", c.text), entries, error))
            << c.what;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(entries.size(), 1u) << c.what << ": output changed on failure";
    }
    // A file that can't be opened must be named in the message, as there is no line to point at.
    std::vector<MediaEntry> entries;
    std::string error;
    EXPECT_FALSE(media_read_manifest("/nonexistent/manifest.txt", entries, error));
    EXPECT_NE(error.find("/nonexistent/manifest.txt"), std::string::npos);
}

TEST(MediaSources, PigFramesAreLayersOfOneDrawing) {
    // PIG followed by two digits picks a layer of the shared drawing. Any other name becomes its
    // own lower-case file with an empty layer, meaning the whole drawing. PIGPEN and PIG1 make
    // sure that the prefix alone, or a single digit, isn't taken for a frame.
    const struct {
        const char* name;
        const char* file;
        const char* layer;
    } cases[] = {
        {"PIG00", "pig.svg", "PIG00"},
        {"PIG11", "pig.svg", "PIG11"},
        {"APPLE_TREE_TALL", "apple_tree_tall.svg", ""},
        {"PIGPEN", "pigpen.svg", ""},
        {"PIG1", "pig1.svg", ""},
    };
    for (const auto& c : cases) {
        const MediaSource s = media_source_for(c.name);
        EXPECT_EQ(s.file, c.file) << c.name;
        EXPECT_EQ(s.layer, c.layer) << c.name;
    }
}

TEST(MediaRender, SvgBecomesMaskedOpaquePixelsAtItsOwnSize) {
    // The top row has one pixel per case: plain opaque, the mask colour itself, under half
    // covered, and partly covered but kept. The bottom row is a group with an id, so it can also
    // be rendered alone.
    const std::string path = scratch_file(
        "tiny.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
        "<rect x='0' y='0' width='1' height='1' fill='#3b2414'/>"
        "<rect x='1' y='0' width='1' height='1' fill='#ff00ff'/>"
        "<rect x='2' y='0' width='1' height='1' fill='#ffffff' fill-opacity='0.3'/>"
        "<rect x='3' y='0' width='1' height='1' fill='#e23d28' fill-opacity='0.8'/>"
        "<g id='low'><rect x='0' y='1' width='4' height='1' fill='#00ff00'/></g></svg>");
    MediaPicture pic;
    std::string error;
    ASSERT_TRUE(media_render_svg(path, "", pic, error)) << error;
    ASSERT_EQ(pic.width, 4);
    ASSERT_EQ(pic.height, 2);
    // Pixels are stored row by row, so (x, y) is at y * 4 + x and the bottom row starts at 4.
    ASSERT_EQ(pic.pixels.size(), 8u);
    EXPECT_EQ(pic.pixels[0], 0x3b2414u);
    EXPECT_EQ(pic.pixels[1], 0xfe00ffu);
    EXPECT_EQ(pic.pixels[2], media_mask);
    // Un-premultiplying 0.8-covered red may be off by one in a channel, never more.
    EXPECT_NEAR(double(pic.pixels[3] >> 16), 0xe2, 1);
    EXPECT_NEAR(double(pic.pixels[3] >> 8 & 0xff), 0x3d, 1);
    EXPECT_NEAR(double(pic.pixels[3] & 0xff), 0x28, 1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pic.pixels[size_t(4 + x)], 0x00ff00u) << x;

    // One layer alone keeps the document's size and places.
    ASSERT_TRUE(media_render_svg(path, "low", pic, error)) << error;
    ASSERT_EQ(pic.pixels.size(), 8u);
    for (int x = 0; x < 4; ++x) {
        // The top row's shapes lie outside the layer, so their places come out as mask.
        EXPECT_EQ(pic.pixels[size_t(x)], media_mask) << x;
        EXPECT_EQ(pic.pixels[size_t(4 + x)], 0x00ff00u) << x;
    }
}

TEST(MediaRender, ReportsSourcesThatCannotMakeAPicture) {
    const struct {
        const char* what;
        // A std::string, not a pointer, because scratch_file returns a temporary that would be
        // gone before the loop reads it.
        std::string path;
        const char* layer;
    } cases[] = {
        {"missing file", "/nonexistent/picture.svg", ""},
        {"not svg", scratch_file("junk.svg", "this is not a picture"), ""},
        {"no size", scratch_file("nosize.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"), ""},
        {"empty drawing",
         scratch_file("empty.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>"),
         ""},
        {"missing layer",
         scratch_file("layer.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                   "<rect id='a' width='8' height='8'/></svg>"),
         "b"},
    };
    // The picture and message are fresh for each case, so text left by an earlier failure can't
    // satisfy the check that a reason was given. The empty drawing has a valid size but nothing in
    // it, and still counts as a failure.
    for (const auto& c : cases) {
        MediaPicture pic;
        std::string error;
        EXPECT_FALSE(media_render_svg(c.path, c.layer, pic, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

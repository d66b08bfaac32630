/*
 * Checks the two halves of saving a screenshot: encoding pixels as a BMP and clearing away what an
 * interrupted save left behind. The first test encodes a pattern that tells each pixel's place,
 * writes it out and reads it back with Allegro, so an independent reader judges the format. The
 * second fills a folder with similar names and compares what remains. Both work in a temporary
 * folder that SetUp makes anew and TearDown deletes.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Screenshot.h"

namespace {

class ScreenshotTest : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char name[] = "/tmp/grubbo-screenshot.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string At(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};

// Widths whose rows need 0 to 3 bytes of padding to a multiple of four, from a window (the
// bottom row first) and from a window shown at another scale (its frame kept top-down).
TEST_F(ScreenshotTest, TheBmpHoldsTheScreenAsAllegroReadsIt) {
    for (bool topDown : {false, true})
        for (int w : {4, 5, 6, 7}) {
            SCOPED_TRACE("width " + std::to_string(w) + (topDown ? ", top row first" : ""));
            const int h = 3;
            // Rows as glReadPixels gives them; screen row y is the one the colours name.
            std::vector<unsigned char> rgba(size_t(w) * h * 4);
            for (int row = 0; row < h; row++)
                for (int x = 0; x < w; x++) {
                    // With three rows, row 0 of a bottom-up buffer is screen row 2; in a top-down
                    // buffer it is screen row 0.
                    const int y = topDown ? row : h - 1 - row;
                    unsigned char* p = &rgba[(size_t(row) * w + x) * 4];
                    p[0] = uint8_t(10 * x + 1);
                    p[1] = uint8_t(50 + y);
                    p[2] = uint8_t(200 - x - y);
                    p[3] = 255;
                }
            const std::vector<unsigned char> file = screenshot_bmp(w, h, rgba.data(), topDown);
            // The headers take 14 + 40 bytes. At width 5 a row has 15 bytes of colour, padded to
            // 16, so three rows make a file of 102 bytes.
            EXPECT_EQ(file.size(), 54 + size_t((w * 3 + 3) / 4 * 4) * h);
            // The unnamed stream closes at the end of this statement, so the bytes are on disk
            // before load_bitmap opens the file.
            std::ofstream(At("shot.bmp"), std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

            BITMAP* back = load_bitmap(At("shot.bmp").c_str(), nullptr);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->w, w);
            EXPECT_EQ(back->h, h);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const int c = getpixel(back, x, y);
                    EXPECT_EQ(getr(c), 10 * x + 1) << x << "," << y;
                    EXPECT_EQ(getg(c), 50 + y) << x << "," << y;
                    EXPECT_EQ(getb(c), 200 - x - y) << x << "," << y;
                }
            destroy_bitmap(back);
        }
}

// Of these names just grubbo.bmp.tmp-Ab12Cd and grubbo.part4242.bmp may go. A part name without a
// number, with a letter after it, with another ending or with another stem has to stay.
TEST_F(ScreenshotTest, LeftoversOfAKilledSaveGoAndEverythingElseStays) {
    for (const char* name :
         {"grubbo.bmp", "grubbo.bmp.tmp-Ab12Cd", "grubbo.part4242.bmp", "grubbo.part.bmp",
          "grubbo.part12x.bmp", "grubbo.part77.png", "holiday.part88.bmp", "notes.txt"})
        std::ofstream(At(name)) << "x";
    // The folder and the link carry names that match a leftover's pattern, so it is their type
    // that has to save them.
    ASSERT_EQ(mkdir(At("grubbo.part99.bmp").c_str(), 0755), 0);
    ASSERT_EQ(symlink("notes.txt", At("grubbo.part31.bmp").c_str()), 0); // not ours to remove
    screenshot_remove_leftovers(At("grubbo.bmp").c_str());
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"grubbo.bmp", "grubbo.part.bmp", "grubbo.part12x.bmp",
                                        "grubbo.part31.bmp", "grubbo.part77.png",
                                        "grubbo.part99.bmp", "holiday.part88.bmp", "notes.txt"}));
}

} // namespace

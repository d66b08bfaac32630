#include "screens_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screens/Menu.h"

using HighscoreTest = ScreensTest;

static void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

static std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

static std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(HighscoreTest, FileContentsReadAsLittleEndianScore) {
    struct Case {
        std::vector<unsigned char> bytes;
        int score;
    } cases[] = {
        {{0x10, 0x27, 0x00, 0x00}, 10000},
        {{0x10, 0x27, 0x00, 0x00, 0xff, 0xff}, 10000}, // only the first four bytes count
        {{0x10, 0x27}, 10000},                         // short: the bytes present are the low ones
        {{0x05}, 5},
        {{}, 0},
        {{0xff, 0xff, 0xff, 0xff}, -1},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
    };
    for (const Case& c : cases) {
        write_bytes(Scratch("grubbo.hi"), c.bytes);
        EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), c.score)
            << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(highscore_read(Scratch("missing.hi").c_str()), 0);
    EXPECT_EQ(highscore_read(dir.c_str()), 0); // a directory where the file should be
}

TEST_F(HighscoreTest, WriteLeavesExactlyFourBytesAndNoTemporaryFile) {
    write_bytes(Scratch("grubbo.hi"), {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(highscore_write(Scratch("grubbo.hi").c_str(), 10000));
    EXPECT_EQ(read_bytes(Scratch("grubbo.hi")), (std::vector<unsigned char>{0x10, 0x27, 0, 0}));
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
    for (int score : {0, 1, 987654321, -5}) {
        ASSERT_TRUE(highscore_write(Scratch("grubbo.hi").c_str(), score));
        EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), score);
    }
}

TEST_F(HighscoreTest, MenuReadsAtConstructionAndWritesAtDestruction) {
    write_bytes("grubbo.hi", {0x10, 0x27, 0x00, 0x00});
    {
        Menu fresh;
        EXPECT_EQ(fresh.highscore, 10000);
        fresh.highscore = 12345;
    }
    EXPECT_EQ(highscore_read("grubbo.hi"), 12345);
}

TEST_F(HighscoreTest, UnwritablePlaceLosesNothingAndSaysNothing) {
    write_bytes(Scratch("grubbo.hi"), {0x10, 0x27, 0x00, 0x00});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A directory that cannot be created in: the old score stays and no message appears.
    const std::string blocked = Scratch("grubbo.hi") + "/grubbo.hi";
    EXPECT_FALSE(highscore_write(blocked.c_str(), 99));
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        EXPECT_FALSE(highscore_write(Scratch("grubbo.hi").c_str(), 99));
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), 10000);
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
}

TEST_F(HighscoreTest, FullDiskKeepsTheOldScoreWhole) {
    write_bytes(Scratch("grubbo.hi"), {0x10, 0x27, 0x00, 0x00});
    // A file size limit of two bytes makes the four-byte write come up short, like a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = highscore_write(Scratch("grubbo.hi").c_str(), 99);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_bytes(Scratch("grubbo.hi")), (std::vector<unsigned char>{0x10, 0x27, 0, 0}));
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
}

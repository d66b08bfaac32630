// The checks made where the media datafile is loaded: its structure before Allegro reads it,
// then what it holds at the indices the game uses. Fixtures come from our own writer.
#include <gtest/gtest.h>

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "datafile_cases.h"
#include "DatafileWriter.h"
#include "Media.h"
#include "platform/Datafile.h"
#include "platform/DatafileCheck.h"
#include "scratch_dir.h"

namespace {

const std::vector<MediaEntry>& manifest() {
    static std::vector<MediaEntry> entries;
    if (entries.empty()) {
        std::string error;
        if (!media_read_manifest(GRUBBO_MANIFEST, entries, error))
            ADD_FAILURE() << error;
    }
    return entries;
}

std::string scratch_path(const char* leaf) {
    static ScratchDir dir("datafile-check");
    return dir.File(leaf);
}

struct Loaded {
    DATAFILE* d;
    explicit Loaded(const std::string& path) : d(load_datafile(path.c_str())) {}
    ~Loaded() {
        if (d)
            unload_datafile(d);
    }
};

// Runs both checks on the bytes as the game does: the structure first, and only a file that
// passes it is given to Allegro. "" when the file is sound, else the reason.
std::string verdict_of(const std::vector<uint8_t>& bytes, bool* loaded = nullptr) {
    const std::string path = scratch_path("case.dat");
    if (!write_bytes(path, bytes))
        return "cannot write " + path;
    std::string why;
    if (loaded)
        *loaded = false;
    if (!datafile_check_file(path.c_str(), why))
        return why;
    Loaded df(path);
    if (loaded)
        *loaded = df.d != nullptr;
    if (!df.d)
        return "the check passed a file that Allegro could not load";
    if (!datafile_check_contents(df.d, why))
        return why;
    return "";
}

} // namespace

TEST(DatafileCheck, EachCaseIsAcceptedOrRefusedWithItsReason) {
    ASSERT_FALSE(manifest().empty());
    for (const DatafileCase& c : datafile_cases(manifest())) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_path("case.dat");
        ASSERT_TRUE(write_bytes(path, c.bytes));
        std::string why;
        const bool structure = datafile_check_file(path.c_str(), why);
        EXPECT_EQ(structure, c.verdict != Verdict::DAMAGED) << why;
        if (!structure) {
            EXPECT_NE(why.find(c.why), std::string::npos) << "reason: " << why;
            continue;
        }
        Loaded df(path);
        ASSERT_NE(df.d, nullptr) << "a file that passed the structure check did not load";
        why.clear();
        EXPECT_EQ(datafile_check_contents(df.d, why), c.verdict == Verdict::SOUND) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << "reason: " << why;
    }
}

TEST(DatafileCheck, EveryTruncationOfASmallFileIsRefused) {
    DatafileWriter w;
    ASSERT_TRUE(w.AddBitmap("PIC", 3, 2, std::vector<uint32_t>(6, 0x123456)));
    ASSERT_TRUE(w.AddSample("SND", 22050, std::vector<uint16_t>(5, 0x8000)));
    ASSERT_TRUE(w.AddBitmap("", 1, 1, {0xff00ff}));
    const std::vector<uint8_t> whole = w.Bytes();
    const std::string path = scratch_path("cut.dat");
    std::string why;
    ASSERT_TRUE(write_bytes(path, whole));
    ASSERT_TRUE(datafile_check_file(path.c_str(), why)) << why;
    for (size_t n = 0; n < whole.size(); n++) {
        SCOPED_TRACE("cut to " + std::to_string(n) + " of " + std::to_string(whole.size()));
        ASSERT_TRUE(write_bytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + n)));
        EXPECT_FALSE(datafile_check_file(path.c_str(), why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(DatafileCheck, TruncationsOfAGameShapedFileAreRefused) {
    const std::vector<uint8_t> whole = fixture_bytes(fixture_objects(manifest()));
    std::vector<size_t> lengths;
    for (size_t n = 0; n < 400; n++) // the header and the first objects, byte by byte
        lengths.push_back(n);
    for (size_t n = 400; n < whole.size(); n += 97)
        lengths.push_back(n);
    lengths.push_back(whole.size() - 1);
    for (size_t n : lengths) {
        SCOPED_TRACE("cut to " + std::to_string(n) + " of " + std::to_string(whole.size()));
        EXPECT_FALSE(verdict_of(std::vector<uint8_t>(whole.begin(), whole.begin() + n)).empty());
    }
}

TEST(DatafileCheck, FlippedBytesAreRefusedOrLoadSafely) {
    // Random flips mostly hit pixels, which any value suits; those that hit a header must be
    // refused before Allegro sees them. Either way nothing may crash (the sanitizer tree runs
    // this too), and every file that passes the structure check must load.
    const std::vector<uint8_t> whole = fixture_bytes(fixture_objects(manifest()));
    std::mt19937 rng(11);
    int refused = 0;
    const int runs = 200;
    for (int run = 0; run < runs; run++) {
        std::vector<uint8_t> b = whole;
        const int flips = run % 2 ? 1000 : 1 + run % 7;
        for (int k = 0; k < flips; k++)
            b[rng() % b.size()] ^= uint8_t(1 + rng() % 255);
        bool loaded = false;
        const std::string why = verdict_of(b, &loaded);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + why);
        EXPECT_EQ(why.find("could not load"), std::string::npos);
        refused += !why.empty();
    }
    EXPECT_GT(refused, runs / 2) << "1000 flipped bytes hardly ever leave a sound file";
}

TEST(DatafileCheck, EachHeaderByteFlippedIsRefusedOrLoadsSafely) {
    const std::vector<uint8_t> whole = fixture_bytes(fixture_objects(manifest()));
    for (size_t at = 0; at < 160; at++)
        for (uint8_t mask : {0x01, 0x80, 0xff}) {
            std::vector<uint8_t> b = whole;
            b[at] ^= mask;
            const std::string why = verdict_of(b);
            SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(mask) + ": " + why);
            EXPECT_EQ(why.find("could not load"), std::string::npos);
        }
}

namespace {

// The shipped datafile copied into a scratch run folder, made the working directory while the
// object lives.
class ScratchRunFolder {
  public:
    ScratchRunFolder() : dir("datafile-kept") {
        EXPECT_EQ(mkdir(dir.File("media").c_str(), 0755), 0);
        Copy(GRUBBO_RUN_DIR "/media/grubbo.dat", dir.File("media/grubbo.dat"));
        char here[4096];
        if (getcwd(here, sizeof here))
            back = here;
        EXPECT_EQ(chdir(dir.Path().c_str()), 0);
    }
    ~ScratchRunFolder() {
        if (!back.empty()) {
            EXPECT_EQ(chdir(back.c_str()), 0);
        }
    }
    static void Copy(const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        EXPECT_TRUE(in && out) << from << " -> " << to;
    }
    std::string File(const char* leaf) const { return dir.File(leaf); }

  private:
    ScratchDir dir;
    std::string back;
};

void unload(DATAFILE* d) {
    if (d)
        unload_datafile(d);
}

} // namespace

TEST(DatafileKept, OnlyTheFileLastCheckedCountsAsUnchanged) {
    // Each way the file can change between two display changes; after each, the next checked
    // load takes the new file as the one to compare with.
    struct Change {
        const char* name;
        void (*make)(const ScratchRunFolder&);
    } const changes[] = {
        {"the same bytes written over it in place",
         [](const ScratchRunFolder& run) {
             ScratchRunFolder::Copy(GRUBBO_RUN_DIR "/media/grubbo.dat",
                                    run.File("media/grubbo.dat"));
         }},
        {"replaced by a copy renamed over it",
         [](const ScratchRunFolder& run) {
             ScratchRunFolder::Copy(GRUBBO_RUN_DIR "/media/grubbo.dat", run.File("media/new.dat"));
             EXPECT_EQ(
                 rename(run.File("media/new.dat").c_str(), run.File("media/grubbo.dat").c_str()),
                 0);
         }},
        {"its times set back after a write",
         [](const ScratchRunFolder& run) {
             struct stat st;
             ASSERT_EQ(stat(run.File("media/grubbo.dat").c_str(), &st), 0);
             ScratchRunFolder::Copy(GRUBBO_RUN_DIR "/media/grubbo.dat",
                                    run.File("media/grubbo.dat"));
             const timespec times[2] = {st.st_atim, st.st_mtim};
             EXPECT_EQ(utimensat(AT_FDCWD, run.File("media/grubbo.dat").c_str(), times, 0), 0);
         }},
    };
    const ScratchRunFolder run;
    unload(datafile_load_checked());
    EXPECT_TRUE(datafile_unchanged());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Change times are kept to the clock's tick: a change must come after one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        change.make(run);
        EXPECT_FALSE(datafile_unchanged());
        unload(datafile_load_checked());
        EXPECT_TRUE(datafile_unchanged());
    }
}

TEST(DatafileKept, PixelsReloadedFromTheUnchangedFileAndADamagedReplacementRefused) {
    const ScratchRunFolder run;
    DATAFILE* kept = datafile_load_checked();
    datafile_release_pixels(kept);
    DATAFILE* pixels = datafile_reload_pixels();
    ASSERT_TRUE(pixels);
    bool any = false;
    for (int i = 0; pixels[i].type != DAT_END; i++)
        any |= pixels[i].type == DAT_BITMAP && bitmap_has_pixels(pixels[i].dat);
    EXPECT_TRUE(any);
    unload(pixels);
    // The file damaged after it was checked: the reload checks it again and refuses it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::fstream f(run.File("media/grubbo.dat"),
                       std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(0);
        f << "damaged!";
    }
    // The refusal is printed on standard output, sent where the death test reads.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            datafile_reload_pixels();
        },
        [](int status) { return status != 0; }, "Could not load the pictures and sounds");
    unload(kept);
}

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "PatchIndex.h"

namespace {

// A timidity index in the shape freepats ships, with a second bank and kit that must be ignored.
const char* timidity_cfg = R"(dir /pats
# a comment
drumset 0
 35	Drum_000/035_Kick.pat amp=100
 38	Drum_000/038_Snare
 42	Drum_000/042_Hat.pat   # trailing comment
drumset 1
 36	Drum_001/036_Other.pat
bank 0
 0	Tone_000/000_Piano.pat amp=120 pan=center
 21	Tone_000/021_Accordion.pat
 24	Tone_000/024_Nylon.pat
 25	Tone_000/025_Steel.pat
 40	Tone_000/040_Violin.pat
 42	Tone_000/042_Cello.pat
 45	Tone_000/045_Pizzicato.pat
 73	/elsewhere/073_Flute.pat
 99	Tone_000/099_Missing.pat
bank 1
 5	Tone_001/005_Other.pat
)";

// A path exists unless it contains "Missing", so bank 0's program 99 is dropped on reading while
// the others are kept.
bool fake_exists(const std::string& path) {
    return path.find("Missing") == std::string::npos;
}

PatchSet read_fixture() {
    PatchSet set;
    std::string error;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so can't stand in
    // a function that returns one.
    EXPECT_TRUE(patch_read_timidity(timidity_cfg, fake_exists, set, error)) << error;
    return set;
}

TEST(PatchIndex, ReadsBankZeroAndKitZeroWithFullPaths) {
    PatchSet set = read_fixture();
    // Relative names get the dir line's "/pats" in front, while program 73 is already absolute and
    // stays as written. Program 99 is absent because its file is.
    std::map<int, std::string> tones = {
        {0, "/pats/Tone_000/000_Piano.pat"},      {21, "/pats/Tone_000/021_Accordion.pat"},
        {24, "/pats/Tone_000/024_Nylon.pat"},     {25, "/pats/Tone_000/025_Steel.pat"},
        {40, "/pats/Tone_000/040_Violin.pat"},    {42, "/pats/Tone_000/042_Cello.pat"},
        {45, "/pats/Tone_000/045_Pizzicato.pat"}, {73, "/elsewhere/073_Flute.pat"},
    };
    // Key 38 has no extension in the index and gains ".pat"; key 42 loses its trailing comment;
    // key 36 belongs to drumset 1 and must not appear.
    std::map<int, std::string> drums = {{35, "/pats/Drum_000/035_Kick.pat"},
                                        {38, "/pats/Drum_000/038_Snare.pat"},
                                        {42, "/pats/Drum_000/042_Hat.pat"}};
    EXPECT_EQ(set.tones, tones);
    EXPECT_EQ(set.drums, drums);
}

TEST(PatchIndex, MissingProgramsBorrowTheirClosestKin) {
    PatchSet set = read_fixture();
    struct Case {
        int program, expected;
    } cases[] = {
        {40, 40},  // present: itself
        {110, 40}, // fiddle: violin
        {22, 21},  // harmonica: accordion
        {105, 25}, // banjo: steel guitar
        {43, 42},  // contrabass: cello
        {46, 45},  // harp: same family of strings, nearest
        {74, 73},  // recorder: flute, same family
        {99, 73},  // family empty: nearest program overall
        {127, 73},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patch_stand_in(set, c.program), c.expected) << "program " << c.program;
    // An empty set has nothing to borrow, which is told by -1 since 0 is a real program.
    EXPECT_EQ(patch_stand_in(PatchSet{}, 5), -1);
}

TEST(PatchIndex, WritesOneBasedProgramsAndTheKitAsAMultipatch) {
    std::istringstream lines(patch_write_allegro(read_fixture()));
    std::vector<std::string> body;
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] != '#')
            body.push_back(l);
    // One line for each of the 128 programs, gaps included, then begin_multipatch, three drums and
    // end_multipatch.
    ASSERT_EQ(body.size(), 128u + 5u);
    EXPECT_EQ(body[0], "1 /pats/Tone_000/000_Piano.pat");
    EXPECT_EQ(body[110], "111 /pats/Tone_000/040_Violin.pat");
    EXPECT_EQ(body[128], "129 begin_multipatch");
    // Drum keys are written as they are, without the shift by one that programs get.
    EXPECT_EQ(body[129], "35 /pats/Drum_000/035_Kick.pat");
    EXPECT_EQ(body[132], "end_multipatch");
}

TEST(PatchIndex, AnIndexWithoutInstrumentsIsRefused) {
    // No text at all, a tone whose file is missing, and a kit without tones: drums alone don't
    // make a usable index.
    for (const char* text :
         {"", "dir /pats\nbank 0\n 0 Tone_000/Missing.pat\n", "drumset 0\n 35 kick.pat\n"}) {
        PatchSet set;
        std::string error;
        EXPECT_FALSE(patch_read_timidity(text, fake_exists, set, error)) << text;
        EXPECT_NE(error.find("freepats"), std::string::npos);
    }
}

// The index the build wrote for this machine: every line names a patch file that is there.
TEST(PatchIndex, TheBuiltIndexNamesRealFiles) {
    struct stat dat;
    if (stat(GRUBBO_RUN_DIR "/patches/patches.dat", &dat) == 0)
        GTEST_SKIP() << "this build took its patches from a SoundFont";
    std::ifstream in(GRUBBO_RUN_DIR "/patches/default.cfg");
    ASSERT_TRUE(in) << "the build writes patches/default.cfg into the run directory";
    std::set<int> programs;
    // Numbers inside the kit are drum keys. Without this flag key 35 would be taken for program 35
    // and could hide a gap.
    bool inKit = false;
    int drums = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string number, path;
        words >> number >> path;
        // The opening marker follows a number and so lands in path, while end_multipatch stands
        // alone and lands in number.
        if (path == "begin_multipatch") {
            inKit = true;
            continue;
        }
        if (number == "end_multipatch") {
            inKit = false;
            continue;
        }
        struct stat st;
        // A line with no second word leaves path empty; path[0] is then the terminating zero, so
        // the check fails without reading past the string.
        EXPECT_EQ(path[0], '/') << line;
        EXPECT_EQ(stat(path.c_str(), &st), 0) << line;
        if (inKit)
            drums++;
        else
            programs.insert(std::stoi(number));
    }
    // 128 different numbers with 1 as the smallest and 128 as the largest leave no room for a gap.
    EXPECT_EQ(programs.size(), 128u);
    EXPECT_EQ(*programs.begin(), 1);
    EXPECT_EQ(*programs.rbegin(), 128);
    EXPECT_GT(drums, 30);
}

} // namespace

// The start-up check of the patch set: what it refuses says why, and what the build makes passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/Sound.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The length is given because the text holds zero bytes; without it the string would end after
// GF1PATCH110. It counts 11 + 1 + 9 + 1 = 22.
const std::string patch_head("GF1PATCH110\0ID#000002\0", 22);

// Most significant byte first, whatever the machine's own order: 1000 becomes 00 00 03 E8.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// One object of an uncompressed datafile: a NAME property, the type, both sizes, the payload.
std::string object(const std::string& type, const std::string& name, const std::string& body) {
    // The two sizes are equal because nothing is packed. The name's own length goes before it, so
    // a reader can step over the property to the type.
    return "propNAME" + be32(uint32_t(name.size())) + name + type + be32(uint32_t(body.size())) +
           be32(uint32_t(body.size())) + body;
}

std::string datafile(const std::vector<std::string>& objects) {
    // The count is taken from the list and so always agrees with it. Cases that need a wrong count
    // or a broken header write the bytes themselves or cut the result.
    std::string out = "slh.ALL." + be32(uint32_t(objects.size()));
    for (const std::string& o : objects)
        out += o;
    return out;
}

// Gives each test a scratch folder with two patch files, a file that is no patch and a directory
// with a patch's name, for the indexes to point at.
class PatchCheck : public testing::Test {
  protected:
    void SetUp() override {
        Write("piano.pat", patch_head + std::string(100, 'x'));
        Write("kick.pat", patch_head + std::string(40, 'y'));
        Write("song.mid", "MThd\0\0\0\6");
        fs::create_directories(dir / "folder.pat");
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    ScratchDir scratch{"patch-check"};
    // Must stay below scratch: members are initialised in the order they are declared, and this
    // one asks scratch for its path.
    const fs::path dir = scratch.Path();
};

TEST_F(PatchCheck, IndexesAndDatafilesAreRefusedWithTheReason) {
    const std::string piano = Path("piano.pat"), kick = Path("kick.pat");
    // 65 bytes: 12 of file header, 31 of object header and 22 of patch. Without the last 30 it
    // ends at byte 35, right after the type and before the two sizes. Without the last 5 the
    // header is whole, but only 17 of the 22 bytes it announces are there.
    const std::string cut = datafile({object("PAT ", "acpiano", patch_head)});
    struct Case {
        const char* what;
        const char* file; // created unless it is named "folder.cfg" (a directory) or "none.cfg"
        std::string bytes;
        const char* reason; // "" for a set that plays
    } cases[] = {
        {"an index of two patches and a kit", "good.cfg",
         "# made at build time\n1 " + piano + "\n129 begin_multipatch\n35 " + kick +
             "\nend_multipatch\n",
         ""},
        {"no file at all", "none.cfg", "", "none.cfg is missing"},
        {"a directory in its place", "folder.cfg", "", "folder.cfg is a directory"},
        {"an empty index", "empty.cfg", "", "names no patches"},
        {"only comments", "comments.cfg", "# nothing\n\n", "names no patches"},
        {"garbage", "garbage.cfg", "\x01\x02\xff garbage\n", "line 1 is not \"number file\""},
        {"a number without a file", "short.cfg", "1\n", "line 1 is not \"number file\""},
        {"a missing patch", "missing.cfg", "1 " + piano + "\n2 /nonexistent/organ.pat\n",
         "line 2: /nonexistent/organ.pat is missing"},
        {"a directory named as a patch", "dirpatch.cfg", "1 " + Path("folder.pat") + "\n",
         "folder.pat is a directory"},
        {"a file that is no patch", "notpatch.cfg", "1 " + Path("song.mid") + "\n",
         "song.mid is not a patch file"},
        {"a datafile of one patch and its index", "good.dat",
         datafile({object("PAT ", "acpiano", patch_head + "data"),
                   object("DATA", "default_cfg", "1 acpiano\n")}),
         ""},
        {"an empty datafile", "empty.dat", "", "not an uncompressed Allegro datafile"},
        {"a compressed datafile", "packed.dat", "slh!ALL.", "not an uncompressed Allegro datafile"},
        {"a datafile cut in a header", "cut.dat", cut.substr(0, cut.size() - 30), "cut short"},
        {"a datafile cut in a patch", "cut2.dat", cut.substr(0, cut.size() - 5), "damaged size"},
        {"a datafile of no objects", "none.dat", datafile({}), "holds no patches"},
        {"a count larger than the file", "count.dat", "slh.ALL." + be32(1000) + "propNAME",
         "holds no patches"},
        {"a patch that is not one", "notpatch.dat",
         datafile({object("PAT ", "banjo", "RIFFxxxxxxxx"),
                   object("DATA", "default_cfg", "106 banjo\n")}),
         "banjo is not a patch"},
        {"no index in the datafile", "noindex.dat",
         datafile({object("PAT ", "acpiano", patch_head)}), "no patch index"},
        {"a property longer than the file", "prop.dat",
         "slh.ALL." + be32(1) + "propNAME" + be32(0x7fffffff), "damaged property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.file;
        std::string path = Path(name);
        // The two special names are made differently here: folder.cfg becomes a directory and
        // none.cfg is not created at all.
        if (name == "folder.cfg")
            fs::create_directories(path);
        else if (name != "none.cfg")
            Write(name, c.bytes);
        const std::string problem = sound_check_patches(path);
        // A good set must give an exactly empty answer. It needs its own branch because a search
        // for an empty reason succeeds in any text, even an error message.
        if (*c.reason == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

// Whichever patch set the build made for this machine plays.
TEST(PatchCheckBuilt, TheBuiltPatchSetPasses) {
    // GRUBBO_RUN_DIR must be a quoted string, as it is joined to the literal when compiling.
    const std::string run = GRUBBO_RUN_DIR "/patches/";
    // The datafile is preferred when it exists. With neither file there, default.cfg is checked,
    // and the report that it is missing fails the test.
    const std::string set =
        fs::exists(run + "patches.dat") ? run + "patches.dat" : run + "default.cfg";
    EXPECT_EQ(sound_check_patches(set), "");
}

} // namespace

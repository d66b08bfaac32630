// Where the game finds its data and where it keeps the player's files: the order of the places
// it looks in, what counts as the data there, and the player's folder from the environment.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "scratch_dir.h"

namespace {

// What one of the places holds.
enum Holds { NOTHING, DATA, A_FOLDER_NAMED_LIKE_THE_DATA, EMPTY_DATA };

// The four places of a search, made under a scratch folder, with the search run from "cwd".
class PathsFindData : public testing::Test {
  protected:
    // The places are made in here, with names that differ from case to case.
    ScratchDir scratch{"paths"};
    std::string oldDir;

    void SetUp() override {
        // The working folder belongs to the whole process, so it is noted here and restored in
        // TearDown. Otherwise later tests would run from a scratch folder.
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
    }
    // TearDown runs before the fixture's members are destroyed, so the process has left the
    // scratch folder by the time scratch goes away.
    void TearDown() override { EXPECT_EQ(chdir(oldDir.c_str()), 0); }

    // Makes the place (a folder under the scratch folder) holding what is asked for.
    std::string Place(const std::string& name, Holds holds) {
        const std::string dir = scratch.File(name);
        mkdir(dir.c_str(), 0755);
        // The folder itself exists even when it holds nothing, so the test can still change into
        // it.
        if (holds == NOTHING)
            return dir;
        // mkdir makes one level at a time, so media has to come before anything inside it. For
        // EMPTY_DATA the stream below writes no text, but opening it still creates the file.
        mkdir((dir + "/media").c_str(), 0755);
        if (holds == A_FOLDER_NAMED_LIKE_THE_DATA)
            mkdir((dir + "/media/grubbo.dat").c_str(), 0755);
        else
            std::ofstream(dir + "/media/grubbo.dat") << (holds == DATA ? "slh." : "");
        return dir;
    }
};

} // namespace

TEST_F(PathsFindData, PlacesAreTriedInOrderAndTheFirstThatHoldsTheDataWins) {
    // "" for the builtin or exe folder stands for one the game does not know.
    const struct Case {
        // The four Holds values say what each place contains, and the flags say which places the
        // search is told about. So a folder can hold the data and still have to be passed over.
        const char* name;
        Holds cwd, given, builtin, exe;
        bool withDatadir, builtinKnown, exeKnown;
        const char* found;               // "cwd", "given", "builtin", "exe" or "" for none
        std::vector<const char*> looked; // the same names, in order
    } cases[] = {
        {"the working folder first", DATA, NOTHING, DATA, DATA, false, true, true, "cwd", {"cwd"}},
        {"then the compiled-in folder",
         NOTHING,
         NOTHING,
         DATA,
         DATA,
         false,
         true,
         true,
         "builtin",
         {"cwd", "builtin"}},
        {"then the executable's folder",
         NOTHING,
         NOTHING,
         NOTHING,
         DATA,
         false,
         true,
         true,
         "exe",
         {"cwd", "builtin", "exe"}},
        {"nowhere",
         NOTHING,
         NOTHING,
         NOTHING,
         NOTHING,
         false,
         true,
         true,
         "",
         {"cwd", "builtin", "exe"}},
        {"no compiled-in folder",
         NOTHING,
         NOTHING,
         NOTHING,
         DATA,
         false,
         false,
         true,
         "exe",
         {"cwd", "exe"}},
        {"no folder known but the working one",
         NOTHING,
         NOTHING,
         NOTHING,
         NOTHING,
         false,
         false,
         false,
         "",
         {"cwd"}},
        {"--datadir is the only place tried",
         DATA,
         DATA,
         DATA,
         DATA,
         true,
         true,
         true,
         "given",
         {"given"}},
        {"--datadir without the data finds none",
         DATA,
         NOTHING,
         DATA,
         DATA,
         true,
         true,
         true,
         "",
         {"given"}},
        {"a folder named like the data is not the data",
         A_FOLDER_NAMED_LIKE_THE_DATA,
         NOTHING,
         NOTHING,
         DATA,
         false,
         true,
         true,
         "exe",
         {"cwd", "builtin", "exe"}},
        {"an empty data file is still where the data is",
         EMPTY_DATA,
         NOTHING,
         DATA,
         DATA,
         false,
         true,
         true,
         "cwd",
         {"cwd"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number gives each case its own folders, such as 0-cwd and 1-cwd. With shared names,
        // a data file from one case would still be there in the next.
        const std::string run = std::to_string(n++) + "-";
        ASSERT_EQ(chdir(Place(run + "cwd", c.cwd).c_str()), 0);
        const std::string given = Place(run + "given", c.given);
        // An unknown place is passed as an empty string and its folder is not made.
        const std::string builtin = c.builtinKnown ? Place(run + "builtin", c.builtin) : "";
        const std::string exe = c.exeKnown ? Place(run + "exe", c.exe) : "";
        // Turns the table's short names into what the search should report. The working folder is
        // reported as "." and not by its full path, and "" stands for nothing found.
        auto place = [&](const std::string& name) {
            return name == "cwd"       ? std::string(".")
                   : name == "given"   ? given
                   : name == "builtin" ? builtin
                   : name == "exe"     ? exe
                                       : std::string();
        };

        // The given folder is made in every case but passed on only with withDatadir. When it is
        // passed, the other three must not be tried, even if they hold the data.
        const DataSearch search = paths_find_data(c.withDatadir ? given : "", builtin, exe);
        EXPECT_EQ(search.dir, place(c.found));
        // runFolder is true only if the data was found in the working folder. The std::string
        // makes this compare the text and not two pointers.
        EXPECT_EQ(search.runFolder, std::string(c.found) == "cwd");
        std::vector<std::string> looked;
        for (const char* name : c.looked)
            looked.push_back(place(name));
        // The list includes the place that held the data and stops there. In the compiled-in case
        // it is "." and builtin; exe holds the data too but must not appear.
        EXPECT_EQ(search.looked, looked);
    }
}

TEST(PathsPlayerDir, XdgDataHomeWhenAbsoluteElseTheHomeFolder) {
    // Both values go in as arguments, so the real environment is neither read nor changed. A null
    // stands for an unset variable and must give the same result as an empty one. A relative XDG
    // path falls back to HOME, and if that is unusable too, the answer is an empty string.
    const struct {
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"/data/me", "/home/me", "/data/me/grubbo"},
        {"/data/me", nullptr, "/data/me/grubbo"},
        {nullptr, "/home/me", "/home/me/.local/share/grubbo"},
        {"", "/home/me", "/home/me/.local/share/grubbo"},
        {"relative/data", "/home/me", "/home/me/.local/share/grubbo"}, // relative: ignored
        {"relative/data", nullptr, ""},
        {nullptr, "relative/home", ""},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // The null checks are needed because a std::string cannot be built from or joined with a
        // null pointer.
        SCOPED_TRACE(std::string("XDG_DATA_HOME ") + (c.xdg ? c.xdg : "(unset)") + ", HOME " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(paths_player_dir(c.xdg, c.home), c.want);
    }
}

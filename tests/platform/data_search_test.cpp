/*
 * Checks how the data search judges folders the player may not write or enter, using real folders
 * with set modes under a scratch folder. Each case forks a child that gives up root, moves to the
 * case's working folder and runs the search there, then sends the answer through a pipe. The
 * parent splits that text into a Found, which the tests compare with their tables.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"

namespace {

class DataSearchTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/grubbo-datasearch.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0); // the other user must reach the folders below
    }
    void TearDown() override {
        // A folder of mode 0000 cannot be listed by an ordinary owner, so it is opened again
        // before the removal.
        chmod((dir + "/locked").c_str(), 0755);
        std::filesystem::remove_all(dir);
    }
    // A folder under the scratch folder holding the datafile, of the given mode.
    std::string DataFolder(const char* name, mode_t mode) const {
        const std::string folder = dir + "/" + name;
        std::filesystem::create_directories(folder + "/media");
        std::ofstream(folder + "/media/grubbo.dat") << "slh.ALL.";
        chmod((folder + "/media").c_str(), 0755);
        // The folder's own mode comes last: with 0555 or 0000 already set, an ordinary user could
        // not create or reach media inside it.
        chmod(folder.c_str(), mode);
        return folder;
    }

    std::string dir;
};

struct Found {
    bool runFolder;
    std::string notRunFolder, dir, message;
};

// Searches from the working folder cwd in a child process, as a player (not root) so that
// folder modes count.
Found search_as_player(const std::string& cwd, const std::string& datadir,
                       const std::string& builtin) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The group goes first, because a process that has given up root may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (chdir(cwd.c_str()) != 0)
            _exit(4);
        const DataSearch s = paths_find_data(datadir, builtin, "");
        const std::string out = std::string(s.runFolder ? "1" : "0") + "\n" + s.notRunFolder +
                                "\n" + s.dir + "\n" +
                                (s.dir.empty() ? paths_not_found_message(s) : "");
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or the read loop would never see the end
    // of the pipe.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    Found f{};
    // The message comes last so that it may hold newlines itself. For "1\n\n.\n" the breaks are at
    // 1, 2 and 4, giving true, an empty reason and the folder ".". A child that exited early sent
    // nothing, so c is npos and the empty Found fails the tests' comparisons.
    size_t a = out.find('\n'), b = out.find('\n', a + 1), c = out.find('\n', b + 1);
    if (c == std::string::npos)
        return f;
    f.runFolder = out.substr(0, a) == "1";
    f.notRunFolder = out.substr(a + 1, b - a - 1);
    f.dir = out.substr(b + 1, c - b - 1);
    f.message = out.substr(c + 1);
    return f;
}

TEST_F(DataSearchTest, AWorkingFolderWithTheDataIsARunFolderOnlyWhereThePlayerWrites) {
    const std::string writable = DataFolder("run", 0777);
    const std::string readOnly = DataFolder("readonly", 0555);
    // As writable as the run folder, so only its being passed as builtin can make the answer
    // differ.
    const std::string installed = DataFolder("installed", 0777);
    struct Case {
        const char* name;
        std::string cwd, builtin;
        bool runFolder;
        const char* why;
    } cases[] = {
        {"a folder the player writes", writable, installed, true, ""},
        {"the installed data folder", installed, installed, false,
         "it is the installed data folder"},
        {"a folder the player cannot write", readOnly, installed, false,
         "the player cannot write there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = search_as_player(c.cwd, "", c.builtin);
        EXPECT_EQ(f.runFolder, c.runFolder);
        EXPECT_EQ(f.notRunFolder, c.why);
        // Read from where it is, by its full name when the player's files go elsewhere.
        EXPECT_EQ(f.dir, c.runFolder ? "." : c.cwd);
    }
}

// The working folder holds no datafile and builtin is empty, so only datadir could supply one. The
// long name is expected cut to its first 60 characters, 4 + 56.
TEST_F(DataSearchTest, AFolderThatCannotBeLookedIntoIsToldWithTheReason) {
    const std::string locked = DataFolder("locked", 0000);
    struct Case {
        const char* name;
        std::string datadir;
        std::string says;
    } cases[] = {
        {"a name longer than the system takes", std::string(5000, 'd'),
         "in dddd" + std::string(56, 'd') + "... (5000 characters) (File name too long). "},
        {"a folder the player may not enter", locked, "in " + locked + " (Permission denied). "},
        {"a folder that is not there", dir + "/nowhere", "in " + dir + "/nowhere. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = search_as_player(dir, c.datadir, "");
        EXPECT_EQ(f.dir, "");
        EXPECT_NE(f.message.find(c.says), std::string::npos) << f.message;
    }
}

} // namespace

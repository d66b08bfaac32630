/*
 * Checks how the high score is read, saved and protected, using real files in a scratch folder.
 * The simpler tests call highscore_read and highscore_write directly or go through a Menu, then
 * compare the bytes and the folder's list of names. Saves that depend on user rights run in a
 * child process, which can give up root without affecting the test program. Throughout, a failed
 * save must leave the old file whole and no temporary file behind.
 */
#include "screens_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screens/Menu.h"

using HighscoreTest = ScreensTest;

// Replaces what the file held. The stream closes on return, so the bytes are there for whatever
// reads the path next.
static void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, so a missing file fails a comparison with
// expected bytes.
static std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Directory order is unspecified, so the names are sorted before they are compared. Comparing the
// whole list also shows up a forgotten temporary file.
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
    // The low byte comes first: 0x10 + 0x27 * 256 = 16 + 9984 = 10000. Bytes missing from a short
    // file count as zero, and four 0xff bytes give -1 because the score is signed.
    for (const Case& c : cases) {
        write_bytes(Scratch("grubbo.hi"), c.bytes);
        EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), c.score)
            << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(highscore_read(Scratch("missing.hi").c_str()), 0);
    EXPECT_EQ(highscore_read(dir.c_str()), 0); // a directory where the file should be
}

TEST_F(HighscoreTest, WriteLeavesExactlyFourBytesAndNoTemporaryFile) {
    // Eight bytes to begin with, so a save that merely overwrote the first four would leave a tail
    // and be noticed.
    write_bytes(Scratch("grubbo.hi"), {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(highscore_write(Scratch("grubbo.hi").c_str(), 10000));
    EXPECT_EQ(read_bytes(Scratch("grubbo.hi")), (std::vector<unsigned char>{0x10, 0x27, 0, 0}));
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
    for (int score : {0, 1, 987654321, -5}) {
        ASSERT_TRUE(highscore_write(Scratch("grubbo.hi").c_str(), score));
        EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), score);
    }
}

TEST_F(HighscoreTest, OnlyAMenuThatWasOpenedKeepsAFile) {
    // A tool linked with the game, or a start-up that fails, makes and drops a menu: no file.
    { Menu unopened; }
    // With no file opened there is nowhere to save to, which counts as a failed save and creates
    // nothing.
    EXPECT_FALSE(Menu().SaveHighscore());
    EXPECT_EQ(files_in(dir), std::vector<std::string>{});

    write_bytes("grubbo.hi", {0x10, 0x27, 0x00, 0x00});
    // Keeps anything printed while opening out of the test's own output.
    testing::internal::CaptureStdout();
    Menu opened;
    opened.OpenHighscore("grubbo.hi");
    EXPECT_EQ(opened.highscore, 10000);
    opened.highscore = 12345;
    EXPECT_TRUE(opened.SaveHighscore());
    testing::internal::GetCapturedStdout();
    // 12345 is 0x3039, stored low byte first: 0x39 + 0x30 * 256 = 57 + 12288.
    EXPECT_EQ(read_bytes("grubbo.hi"), (std::vector<unsigned char>{0x39, 0x30, 0, 0}));
}

TEST_F(HighscoreTest, TwoCopiesKeepTheLargerScore) {
    // Copy A saved on_disk while copy B, still running, held its own score.
    struct Case {
        const char* name;
        std::vector<unsigned char> on_disk;
        // held is the score in memory before the save, kept the one expected afterwards both in
        // memory and on disk. For the first row the disk has 0x40 + 0x07 * 256 = 64 + 1792 = 1856,
        // which beats 30.
        int held, kept;
    } cases[] = {
        {"the other copy saved more", {0x40, 0x07, 0, 0}, 30, 1856},
        {"this copy has more", {0x1e, 0, 0, 0}, 1856, 1856},
        {"the same score", {0x1e, 0, 0, 0}, 30, 30},
        {"a short file", {0x05}, 3, 5},
        {"no file", {}, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file saved by the previous row would otherwise take part in this one, and the last
        // row needs no file at all.
        std::filesystem::remove(Scratch("grubbo.hi"));
        if (!c.on_disk.empty())
            write_bytes(Scratch("grubbo.hi"), c.on_disk);
        Menu copy;
        // Set directly instead of through OpenHighscore, so that the held score stays independent
        // of what is on disk.
        copy.highscoreFile = Scratch("grubbo.hi");
        copy.highscore = c.held;
        EXPECT_TRUE(copy.SaveHighscore());
        EXPECT_EQ(copy.highscore, c.kept); // the menu shows the better score too
        // The short file is brought up to four bytes even though its score of 5 is the one that
        // wins.
        EXPECT_EQ(read_bytes(Scratch("grubbo.hi")).size(), 4u);
        EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), c.kept);
    }
}

// A leftover is recognised by the file's own name, then ".tmp-" and six characters, and must not
// be a folder. So "short" stays with its five characters, and "Folder" stays although its length
// fits. The score in a leftover is not used: the menu reads 10000 from the real file.
TEST_F(HighscoreTest, LeftoversOfAKilledWriteGoAtTheNextStart) {
    write_bytes(Scratch("grubbo.hi"), {0x10, 0x27, 0x00, 0x00});
    write_bytes(Scratch("grubbo.hi.tmp-Ab12Cd"), {0x63, 0, 0}); // killed between write and rename
    write_bytes(Scratch("grubbo.hi.tmp-zzzzzz"), {});
    write_bytes(Scratch("grubbo.hi.backup"), {1}); // the player's own files stay
    write_bytes(Scratch("grubbo.hi.tmp-short"), {1});
    std::filesystem::create_directory(Scratch("grubbo.hi.tmp-Folder"));
    testing::internal::CaptureStdout();
    menu.OpenHighscore(Scratch("grubbo.hi"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu.highscore, 10000);
    EXPECT_EQ(files_in(dir),
              (std::vector<std::string>{"grubbo.hi", "grubbo.hi.backup", "grubbo.hi.tmp-Folder",
                                        "grubbo.hi.tmp-short"}));
}

namespace {

// saved comes from the child's exit status, out is what it printed.
struct Outcome {
    bool saved;
    std::string out;
};

// Runs one save in a child process (as another user when root, so folder permissions count),
// with its standard output captured.
Outcome save_in_child(const std::string& path, int score, bool as_player, rlim_t size_limit) {
    int fds[2];
    if (pipe(fds) != 0)
        return {false, "no pipe"};
    const pid_t child = fork();
    // The child leaves through _exit, so it never returns into the test framework or runs the
    // fixture's clean-up on the folder the parent still uses.
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        // The group has to change first: once the user is no longer root, setgid would be refused.
        // Exit code 3 reaches the parent as a save that failed.
        if (as_player && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (size_limit) {
            // By default this signal kills the process when it writes past the limit. Ignored, it
            // lets the write fail with an error that the save can report.
            signal(SIGXFSZ, SIG_IGN);
            rlimit tiny{size_limit, size_limit};
            setrlimit(RLIMIT_FSIZE, &tiny);
        }
        Menu copy;
        copy.highscoreFile = path;
        copy.highscore = score;
        const bool saved = copy.SaveHighscore();
        // _exit does not flush stdio, and output to a pipe is buffered, so the message would be
        // lost without this.
        fflush(stdout);
        _exit(saved ? 0 : 1);
    }
    // The parent must close its own write end, or the read loop below would never reach the end of
    // the data.
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    // Reading to the end before waitpid keeps the child from blocking on a full pipe while the
    // parent waits for it.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not saved.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, out};
}

} // namespace

TEST_F(HighscoreTest, AScoreThatCannotBeSavedIsToldAndTheOldFileStays) {
    const bool root = geteuid() == 0;
    // Root passes over file permissions, so a root run hands the folder to uid 65534 and saves as
    // that user. Otherwise the current user does both.
    const uid_t player = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0); // the other user must reach the folder below
    struct Case {
        const char* name;
        mode_t folder, file; // the folder's and the file's mode, 0: no such file
        bool directory;      // a directory where the file should be
        rlim_t size_limit;   // bytes; a tiny limit stands in for a full disk
        bool saved;
        const char* reason;
    } cases[] = {
        {"folder read-only, file writable: written in place", 0555, 0640, false, 0, true, ""},
        {"folder and file read-only", 0555, 0440, false, 0, false, "Permission denied"},
        {"folder read-only, no file yet", 0555, 0, false, 0, false, "Permission denied"},
        {"a full disk", 0755, 0644, false, 2, false, "File too large"},
        {"a directory in its place", 0755, 0, true, 0, false, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Scratch("player");
        std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/grubbo.hi";
        if (c.directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        // mkdir and the file come first while the folder is still writable; its final mode is set
        // last, since without root nothing could be created in a 0555 folder.
        if (c.file) {
            write_bytes(path, {0x10, 0x27, 0x00, 0x00});
            ASSERT_EQ(chmod(path.c_str(), c.file), 0);
        }
        ASSERT_EQ(chown(folder.c_str(), player, group), 0);
        if (c.file) {
            ASSERT_EQ(chown(path.c_str(), player, group), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);

        const Outcome got = save_in_child(path, 12345, true, c.size_limit);
        // Without root, a read-only folder could not be emptied for the next row.
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(got.saved, c.saved) << got.out;
        if (c.saved) {
            EXPECT_EQ(got.out, "");
            EXPECT_EQ(highscore_read(path.c_str()), 12345);
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            // The mask drops the file type bits, leaving the permissions to compare.
            EXPECT_EQ(st.st_mode & 07777, c.file); // its permissions are kept
        } else {
            // One line naming the file and the reason; the old file as it was.
            EXPECT_EQ(got.out, "Could not save the high score to " + path + ": " + c.reason + "\n");
            if (c.file) {
                EXPECT_EQ(read_bytes(path), (std::vector<unsigned char>{0x10, 0x27, 0, 0}));
            }
        }
        // A single entry, or none where the row had none, shows that no temporary file was left.
        EXPECT_EQ(files_in(folder).size(), c.file || c.directory ? 1u : 0u);
    }
}

TEST_F(HighscoreTest, NothingIsWrittenThroughALinkOrIntoAnotherUsersFile) {
    // A folder someone else controls may hold "grubbo.hi" as a link to any file of the
    // player's; the player saves (as another user when the test runs as root).
    const bool root = geteuid() == 0;
    const uid_t player = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Much longer than a score file, so cutting it short or writing over its start would show. Its
    // first bytes "My n" are 4d 79 20 6e, which read as the score 1847621965; the score saved
    // below has to beat that.
    std::vector<unsigned char> notes(1892);
    for (size_t i = 0; i < notes.size(); i++)
        notes[i] = static_cast<unsigned char>("My notes. "[i % 10]);
    enum Target { LINK_TO_NOTES, OTHER_USERS_FILE };
    struct Case {
        const char* name;
        Target target;
        mode_t folder;
        bool saved;
        const char* reason;
    } cases[] = {
        {"read-only folder, a link to the player's notes", LINK_TO_NOTES, 0555, false,
         "Permission denied (the file there is a link, never written through)"},
        {"writable folder, a link to the player's notes: the link is replaced", LINK_TO_NOTES, 0755,
         true, ""},
        {"read-only folder, another user's file open to all", OTHER_USERS_FILE, 0555, false,
         "Permission denied (the file there is another user's)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target == OTHER_USERS_FILE && !root)
            continue; // no other user's file can be made without root
        const std::string folder = Scratch("player");
        const std::string victim = Scratch("notes.txt");
        // Removes the link of the previous row, not the notes it points to.
        std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/grubbo.hi";
        write_bytes(victim, notes);
        if (c.target == LINK_TO_NOTES) {
            // The notes belong to the player, so permissions alone would let a write through the
            // link succeed. The refusal has to come from noticing the link.
            ASSERT_EQ(chown(victim.c_str(), player, group), 0);
            ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
            // lchown acts on the link itself, where chown would follow it to the notes.
            ASSERT_EQ(lchown(path.c_str(), player, group), 0);
        } else {
            write_bytes(path, notes);
            // Open to all but still root's, so permissions would allow the write and it is the
            // owner that decides. chmod is used because the umask may have narrowed the mode at
            // creation.
            ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        }
        ASSERT_EQ(chown(folder.c_str(), player, group), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);

        // Above what the notes' first four bytes read as, so that the save is one to report.
        const int score = 2000000000;
        const Outcome got = save_in_child(path, score, true, 0);
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(got.saved, c.saved) << got.out;
        EXPECT_EQ(read_bytes(victim), notes);
        if (c.saved) {
            struct stat st;
            // lstat does not follow links, so a regular file here means the link was replaced;
            // stat would describe the notes instead.
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(highscore_read(path.c_str()), score);
        } else {
            EXPECT_EQ(got.out, "Could not save the high score to " + path + ": " + c.reason + "\n");
            if (c.target == OTHER_USERS_FILE) {
                EXPECT_EQ(read_bytes(path), notes);
            }
        }
        EXPECT_EQ(files_in(folder), std::vector<std::string>{"grubbo.hi"});
    }
}

TEST_F(HighscoreTest, WriteKeepsTheFileMode) {
    write_bytes(Scratch("grubbo.hi"), {1, 0, 0, 0});
    // A save that puts a new file in place of the old one has to carry these permissions over.
    ASSERT_EQ(chmod(Scratch("grubbo.hi").c_str(), 0600), 0);
    ASSERT_TRUE(highscore_write(Scratch("grubbo.hi").c_str(), 77));
    struct stat st;
    ASSERT_EQ(stat(Scratch("grubbo.hi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(HighscoreTest, UnwritablePlaceLosesNothing) {
    write_bytes(Scratch("grubbo.hi"), {0x10, 0x27, 0x00, 0x00});
    // A directory that cannot be created in: the old score stays.
    const std::string blocked = Scratch("grubbo.hi") + "/grubbo.hi";
    std::string reason;
    // The path treats the score file as a folder. That fails for root as well, since permissions
    // play no part, and the third argument receives the system's reason.
    EXPECT_FALSE(highscore_write(blocked.c_str(), 99, &reason));
    EXPECT_EQ(reason, "Not a directory");
    EXPECT_EQ(highscore_read(Scratch("grubbo.hi").c_str()), 10000);
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
}

TEST_F(HighscoreTest, FullDiskKeepsTheOldScoreWhole) {
    write_bytes(Scratch("grubbo.hi"), {0x10, 0x27, 0x00, 0x00});
    // A file size limit of two bytes makes the four-byte write come up short, like a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Otherwise going over the limit would kill the whole test program.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // The hard limit stays as it was, because raising it again would need privileges. The child
    // process above can lower both, as it exits afterwards.
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is checked after the limit and the handler are restored, so that neither affects
    // the test framework's own output.
    const bool written = highscore_write(Scratch("grubbo.hi").c_str(), 99);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_bytes(Scratch("grubbo.hi")), (std::vector<unsigned char>{0x10, 0x27, 0, 0}));
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"grubbo.hi"});
}

/*
 * Puts one kind of thing after another at the same path and asks the platform's readers to open
 * it. A case table drives the first test: make() builds what a row names, then readfile_fopen and
 * readfile_check must either take it or refuse it with the row's reason, and neither may block.
 * The second test looks at the flags of the bare descriptor that readfile_open returns.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ReadFile.h"
#include "scratch_dir.h"

namespace {

class ReadFileTest : public testing::Test {
  protected:
    std::string At(const char* name) const { return scratch.File(name); }

    ScratchDir scratch{"readfile"};
    // Must stay below scratch: members are initialised in the order they are declared, and this
    // one calls into scratch.
    const std::string& dir = scratch.Path();
};

// What stands where a file of the game belongs, made in the scratch folder.
enum class Kind { File, LinkToFile, Missing, DanglingLink, Fifo, Folder, Device, Socket };

struct Case {
    const char* name;
    Kind kind;
    const char* why; // "" when the file is taken
};

const Case cases[] = {
    {"a file", Kind::File, ""},
    {"a link to a file", Kind::LinkToFile, ""},
    {"nothing", Kind::Missing, "there is no such file"},
    {"a link to nothing", Kind::DanglingLink, "it is a link to nothing"},
    {"a FIFO without a writer", Kind::Fifo, "it is a FIFO (a named pipe), not a file"},
    {"a folder", Kind::Folder, "it is a folder, not a file"},
    {"a device", Kind::Device, "it is a device, not a file"},
    {"a socket", Kind::Socket, "it is a socket, not a file"},
};

// Makes what the case names at path; false when this machine cannot (a socket path too long).
bool make(const Case& c, const std::string& path, const std::string& dir) {
    switch (c.kind) {
    case Kind::File:
        std::ofstream(path) << "bytes";
        return true;
    case Kind::LinkToFile:
        // The link's text is relative and so is resolved from the link's own folder; this works
        // because path lies directly in dir.
        std::ofstream(dir + "/target") << "bytes";
        return symlink("target", path.c_str()) == 0;
    case Kind::Missing:
        return true;
    case Kind::DanglingLink:
        return symlink("gone", path.c_str()) == 0;
    case Kind::Fifo:
        return mkfifo(path.c_str(), 0644) == 0;
    case Kind::Folder:
        return mkdir(path.c_str(), 0755) == 0;
    case Kind::Device:
        // A device node of its own when root may make one, else a link to the system's.
        return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0 ||
               symlink("/dev/zero", path.c_str()) == 0;
    case Kind::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A path as long as the whole array would leave no room for the closing zero. The address
        // starts zeroed, so a shorter path copied without its terminator is still terminated.
        if (path.size() >= sizeof address.sun_path)
            return false;
        path.copy(address.sun_path, path.size());
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made =
            s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Closing the descriptor leaves the socket's name in the folder, which is what the case
        // needs.
        if (s >= 0)
            close(s);
        return made;
    }
    }
    return false;
}

TEST_F(ReadFileTest, OnlyARegularFileIsOpenedAndNothingWaits) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The next case reuses the same name, and symlink, mkfifo, mkdir, mknod and bind fail on a
        // name that exists.
        std::filesystem::remove_all(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        const std::string path = At("level01.map");
        ASSERT_TRUE(make(c, path, dir));

        // A FIFO would hold the test here for ever, as it held the game, were it waited on.
        std::string why = "stale";
        FILE* f = readfile_fopen(path.c_str(), why);
        if (*c.why) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(why, c.why);
            EXPECT_NE(errno, 0);
        } else {
            ASSERT_NE(f, nullptr);
            // The read asks for eight bytes of a five-byte file; the zeros left over terminate the
            // text for the comparison below.
            char text[8] = {};
            EXPECT_EQ(fread(text, 1, sizeof text, f), 5u);
            EXPECT_STREQ(text, "bytes");
            fclose(f);
        }

        // Set again so that a refusal has to write its reason, while an accepted file has to leave
        // the string untouched.
        why = "stale";
        EXPECT_EQ(readfile_check(path.c_str(), why), !*c.why);
        EXPECT_EQ(why, *c.why ? c.why : "stale");
    }
}

TEST_F(ReadFileTest, TheDescriptorIsClosedOnExecAndReadsWithoutEagain) {
    std::ofstream(At("grubbo.hi")) << "abcd";
    std::string why;
    const int fd = readfile_open(At("grubbo.hi").c_str(), why);
    ASSERT_GE(fd, 0) << why;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    char bytes[4];
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 4);
    close(fd);
}

} // namespace

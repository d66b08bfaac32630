#include "platform/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// What stands at path instead of a file; "" for a regular file.
std::string what_instead(mode_t mode) {
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a FIFO (a named pipe), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a file";
}

std::string open_failure(const char* path, int error) {
    struct stat st;
    if (error == ENOENT && lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
        return "it is a link to nothing";
    if (error == ENOENT)
        return "there is no such file";
    return strerror(error);
}

} // namespace

int readfile_open(const char* path, std::string& why) {
    // Looked at before it is opened, so that no device is ever opened (some act on open);
    // then opened without waiting for a writer and looked at again, as the name may have
    // changed hands in between.
    struct stat st;
    if (stat(path, &st) != 0) {
        const int error = errno;
        why = open_failure(path, error);
        errno = error;
        return -1;
    }
    std::string instead = what_instead(st.st_mode);
    if (!instead.empty()) {
        why = instead;
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        why = open_failure(path, error);
        errno = error;
        return -1;
    }
    if (fstat(fd, &st) != 0)
        instead = strerror(errno);
    else
        instead = what_instead(st.st_mode);
    if (!instead.empty()) {
        why = instead;
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads from a regular file never wait anyway; the flag goes so that nothing downstream
    // meets an EAGAIN it does not expect.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* readfile_fopen(const char* path, std::string& why) {
    const int fd = readfile_open(path, why);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        why = strerror(errno);
        close(fd);
    }
    return f;
}

namespace {

// An Allegro packfile read through a stdio stream of ours (Allegro offers no public way to
// read a descriptor that is already open).
FILE* stream(void* userdata) {
    return static_cast<FILE*>(userdata);
}
const PACKFILE_VTABLE stdio_reader = {
    [](void* f) { return fclose(stream(f)); },
    [](void* f) { return getc(stream(f)); },
    [](int c, void* f) { return ungetc(c, stream(f)); },
    [](void* p, long n, void* f) { return long(fread(p, 1, size_t(n), stream(f))); },
    [](int, void*) { return EOF; },
    [](const void*, long, void*) { return 0L; },
    [](void* f, int offset) { return fseek(stream(f), offset, SEEK_CUR); },
    [](void* f) { return feof(stream(f)); },
    [](void* f) { return ferror(stream(f)); },
};

} // namespace

PACKFILE* readfile_pack_open(const char* path, std::string& why) {
    FILE* f = readfile_fopen(path, why);
    if (!f)
        return nullptr;
    PACKFILE* pf = pack_fopen_vtable(&stdio_reader, f);
    if (!pf) {
        why = "it cannot be opened";
        fclose(f);
    }
    return pf;
}

bool readfile_check(const char* path, std::string& why) {
    const int fd = readfile_open(path, why);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool write_all(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// For a folder the player cannot create files in but whose file they may write. Only the
// player's own regular file is written, never through a link: in a folder someone else owns,
// "grubbo.hi" may be a link to any file of the player's, which would be cut to four bytes.
// Empty when written, else the reason, given that the folder refused a new file with
// folder_error.
std::string write_in_place(const char* path, const unsigned char* bytes, size_t size, bool sync,
                           int folder_error) {
    const std::string refused = strerror(folder_error);
    const int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? refused + " (the file there is a link, never written through)"
                              : refused;
    struct stat st;
    std::string why;
    if (fstat(fd, &st) != 0)
        why = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = refused + " (what is there is not a file)";
    else if (st.st_uid != geteuid())
        why = refused + " (the file there is another user's)";
    else if (lseek(fd, 0, SEEK_SET) != 0 || !write_all(fd, bytes, size) ||
             ftruncate(fd, off_t(size)) != 0 || (sync && fsync(fd) != 0))
        why = strerror(errno);
    if (close(fd) != 0 && why.empty())
        why = strerror(errno);
    return why;
}

std::string errno_text(int code) {
    return code ? strerror(code) : "the file could not be written";
}

// Beside "grubbo.hi", mkstemp makes "grubbo.hi.tmp-" and six letters or digits: a name no player
// gives a copy of their own.
constexpr const char* TEMP_SUFFIX = ".tmp-";
constexpr size_t TEMP_SUFFIX_LENGTH = 5;

bool is_temporary_of(const std::string& name, const std::string& base) {
    const size_t prefix = base.size() + TEMP_SUFFIX_LENGTH;
    if (name.size() != prefix + 6 || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), TEMP_SUFFIX_LENGTH, TEMP_SUFFIX) != 0)
        return false;
    return std::all_of(name.begin() + long(prefix), name.end(),
                       [](char c) { return isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

bool safefile_write(const char* path, const void* data, size_t size, std::string* reason,
                    bool sync) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The new file is written beside the old one and renamed over it, so a crash or a full
    // disk leaves either the old file or the new one, never a truncated file. mkstemp makes
    // the temporary file itself, under a name no one can guess, so nothing planted under that
    // name (a link to another file) is ever written through.
    int error = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
        std::string temp = std::string(path) + TEMP_SUFFIX + "XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            error = errno;
            // Only a folder that takes no new file: on a full disk, writing in place would
            // leave half of the old file.
            if (error != EACCES && error != EPERM)
                break;
            const std::string why = write_in_place(path, bytes, size, sync, error);
            if (why.empty())
                return true;
            if (reason)
                *reason = why;
            return false;
        }
        struct stat old;
        const mode_t mode =
            stat(path, &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644;
        bool ok = write_all(fd, bytes, size);
        ok = ok && fchmod(fd, mode) == 0;
        ok = ok && (!sync || fsync(fd) == 0);
        error = ok ? 0 : errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && rename(temp.c_str(), path) == 0)
            return true;
        if (ok)
            error = errno;
        unlink(temp.c_str());
        // ENOENT: another copy, starting up, took the file for a leftover of a killed run.
        if (!ok || error != ENOENT)
            break;
    }
    if (reason)
        *reason = errno_text(error);
    return false;
}

void safefile_remove_leftovers(const char* path,
                               bool (*also_removed)(const std::string&, const std::string&)) {
    const std::string full = path;
    const size_t slash = full.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : full.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    DIR* folder = opendir(dir.c_str());
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (!is_temporary_of(entry->d_name, base) &&
            !(also_removed && also_removed(entry->d_name, base)))
            continue;
        const std::string leftover = dir + (dir == "." ? "/" : "") + entry->d_name;
        // In a folder others may write, their files of that name are theirs to remove.
        struct stat st;
        if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(leftover.c_str());
    }
    closedir(folder);
}

/*
 * Gives a fuzz target its own temporary directory, keeps a list of the paths handed out in it and
 * deletes them at normal exit; fuzz_start has to run first, because it sets the directory and the
 * name that the rest rely on.
 */
#include "fuzz_support.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

std::string fuzzer, work_dir;
std::vector<std::string> work_files;

void remove_work_files() {
    for (const std::string& f : work_files)
        remove(f.c_str());
    rmdir(work_dir.c_str());
}

} // namespace

void fuzz_start(const char* name) {
    fuzzer = name;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    std::string dir = "/tmp/grubbo_fuzz_" + fuzzer + "_XXXXXX";
    if (!mkdtemp(dir.data()))
        abort();
    work_dir = dir;
    atexit(remove_work_files);
}

std::string fuzz_file(const char* file) {
    work_files.push_back(work_dir + "/" + file);
    return work_files.back();
}

// abort runs no atexit handlers, so after a failed check the input file stays in the work
// directory.
void fuzz_check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s fuzz: %s\n", fuzzer.c_str(), what);
        abort();
    }
}

void fuzz_write(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    fuzz_check(f != nullptr, "cannot write the input file");
    fuzz_check(fwrite(bytes, 1, size, f) == size, "cannot write the input file");
    fclose(f);
}

/*
 * Keeps the fuzzer's name for failure messages and for the scratch folder. fuzz_start must run
 * first, because the folder takes the name once, when a path is first asked for, and keeps it for
 * the run.
 */
#include "fuzz_support.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "scratch_dir.h"

namespace {

std::string fuzzer;

// Made on first use; a static, so it goes when libFuzzer ends the run with exit().
const ScratchDir& work_dir() {
    static const ScratchDir dir("fuzz-" + fuzzer);
    return dir;
}

} // namespace

void fuzz_start(const char* name) {
    fuzzer = name;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
}

std::string fuzz_file(const char* file) {
    return work_dir().File(file);
}

void fuzz_check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s fuzz: %s\n", fuzzer.c_str(), what);
        abort();
    }
}

void fuzz_write(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    fuzz_check(f != nullptr, "cannot write the input file");
    // An empty input passes: fwrite returns 0, which equals size, and the file is left empty.
    fuzz_check(fwrite(bytes, 1, size, f) == size, "cannot write the input file");
    fclose(f);
}

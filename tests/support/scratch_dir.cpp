/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 */
#include "scratch_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

ScratchDir::ScratchDir(const std::string& name) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/grubbo-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        fprintf(stderr, "cannot make a scratch folder %s: %s\n", pattern.c_str(), strerror(errno));
        abort();
    }
    // mkdtemp has replaced the X's inside pattern, so only now does it hold the real name.
    path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored; // a folder already gone is what we want
    std::filesystem::remove_all(path, ignored);
}

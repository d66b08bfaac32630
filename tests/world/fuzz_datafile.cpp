// libFuzzer target for the media datafile check: whatever passes the structure check must load
// through Allegro's load_datafile without a fault, a leak or a giant allocation, and the
// contents check must then give its verdict. A refused file must come with a reason.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "shell/DatafileCheck.h"

namespace {

std::string work_dir, input_path;

void remove_work_files() {
    remove(input_path.c_str());
    rmdir(work_dir.c_str());
}

void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "datafile fuzz: %s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    set_color_depth(32); // as the game loads it
    char dir[] = "/tmp/grubbo_fuzz_dat_XXXXXX";
    if (!mkdtemp(dir))
        abort();
    work_dir = dir;
    input_path = work_dir + "/input.dat";
    atexit(remove_work_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FILE* f = fopen(input_path.c_str(), "wb");
    check(f != nullptr, "cannot write the input file");
    check(fwrite(bytes, 1, size, f) == size, "cannot write the input file");
    fclose(f);

    std::string why;
    if (!datafile_check_file(input_path.c_str(), why)) {
        check(!why.empty(), "a refused file came without a reason");
        return 0;
    }
    DATAFILE* d = load_datafile(input_path.c_str());
    check(d != nullptr, "a file that passed the structure check did not load");
    why.clear();
    if (!datafile_check_contents(d, why))
        check(!why.empty(), "refused contents came without a reason");
    unload_datafile(d);
    return 0;
}

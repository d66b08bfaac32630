// libFuzzer target for the media datafile check: whatever passes the structure check must load
// through Allegro's load_datafile without a fault, a leak or a giant allocation, and the
// contents check must then give its verdict. A refused file must come with a reason.
#include <allegro.h>
#include <cstdint>
#include <string>

#include "platform/DatafileCheck.h"

#include "fuzz_support.h"

namespace {

std::string input_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start("datafile");
    set_color_depth(32); // as the game loads it
    input_path = fuzz_file("input.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz_write(input_path, bytes, size);
    std::string why;
    if (!datafile_check_file(input_path.c_str(), why)) {
        fuzz_check(!why.empty(), "a refused file came without a reason");
        return 0;
    }
    DATAFILE* d = load_datafile(input_path.c_str());
    fuzz_check(d != nullptr, "a file that passed the structure check did not load");
    why.clear();
    if (!datafile_check_contents(d, why))
        fuzz_check(!why.empty(), "refused contents came without a reason");
    unload_datafile(d);
    return 0;
}

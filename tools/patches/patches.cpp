// Build step: grubbo_patches <timidity.cfg> <default.cfg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "PatchIndex.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <timidity.cfg> <default.cfg>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "%s: cannot read %s (install the freepats package)\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    PatchSet set;
    std::string error;
    // A directory with a matching name does not count as a patch.
    auto exists = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (!patch_read_timidity(text.str(), exists, set, error)) {
        fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    // Opened after parsing has succeeded, so unusable input leaves an earlier output file as it
    // was.
    std::ofstream out(argv[2]);
    out << patch_write_allegro(set);
    // Closing flushes the buffer, so a write that fails at the last moment still shows in the
    // stream state tested next.
    out.close();
    if (!out) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

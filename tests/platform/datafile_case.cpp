// Writes the media datafile cases of the check test, for the end-to-end test of the game.
//   datafile_case MANIFEST list            one line per case: its name and its verdict
//   datafile_case MANIFEST write NAME OUT  writes that case's file to OUT
//   datafile_case MANIFEST seeds DIR       writes small sound datafiles of every kind the check
//                                          accepts, and the game-shaped one, for the fuzzer
#include <cstdio>
#include <cstring>
#include <string>

#include "datafile_cases.h"
#include "DatafileWriter.h"

namespace {

bool write_seeds(const std::vector<DatafileCase>& cases, const std::string& dir) {
    DatafileWriter kinds;
    const struct {
        int bits, pixel_bytes;
    } depths[] = {{8, 1}, {15, 2}, {16, 2}, {24, 3}, {32, 3}, {-32, 4}};
    for (const auto& d : depths)
        kinds.AddRaw("PIC" + std::to_string(d.bits), "BMP ", uint32_t(6 + 6 * d.pixel_bytes),
                     uint32_t(6 + 6 * d.pixel_bytes),
                     raw_bitmap(d.bits, 3, 2, 6 * size_t(d.pixel_bytes)));
    const struct { int bits, frame_bytes; } formats[] = {{8, 1}, {16, 2}, {-8, 2}, {-16, 4}};
    for (const auto& f : formats)
        kinds.AddRaw("SND" + std::to_string(f.bits), "SAMP", uint32_t(8 + 5 * f.frame_bytes),
                     uint32_t(8 + 5 * f.frame_bytes),
                     raw_sample(f.bits, 11025, 5, 5 * size_t(f.frame_bytes)));
    DatafileWriter empty;
    bool ok = write_bytes(dir + "/kinds.dat", kinds.Bytes()) &&
              write_bytes(dir + "/empty.dat", empty.Bytes());
    for (const DatafileCase& c : cases)
        if (c.name == "sound")
            ok = write_bytes(dir + "/game_shaped.dat", c.bytes) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: datafile_case MANIFEST list | write NAME OUT | seeds DIR\n");
        return 2;
    }
    std::vector<MediaEntry> manifest;
    std::string error;
    if (!media_read_manifest(argv[1], manifest, error)) {
        fprintf(stderr, "datafile_case: %s\n", error.c_str());
        return 1;
    }
    const std::vector<DatafileCase> cases = datafile_cases(manifest);
    if (strcmp(argv[2], "list") == 0) {
        for (const DatafileCase& c : cases)
            printf("%s %s\n", c.name.c_str(), c.verdict == Verdict::SOUND ? "sound" : "refused");
        return 0;
    }
    if (strcmp(argv[2], "write") == 0 && argc == 5) {
        for (const DatafileCase& c : cases)
            if (c.name == argv[3]) {
                if (write_bytes(argv[4], c.bytes))
                    return 0;
                fprintf(stderr, "datafile_case: cannot write %s\n", argv[4]);
                return 1;
            }
        fprintf(stderr, "datafile_case: no case named %s\n", argv[3]);
        return 1;
    }
    if (strcmp(argv[2], "seeds") == 0 && argc == 4) {
        if (write_seeds(cases, argv[3]))
            return 0;
        fprintf(stderr, "datafile_case: cannot write the seeds into %s\n", argv[3]);
        return 1;
    }
    fprintf(stderr, "usage: datafile_case MANIFEST list | write NAME OUT | seeds DIR\n");
    return 2;
}

// Writes the media datafile cases of the check test, for the end-to-end test of the game.
//   datafile_case MANIFEST list            one line per case: its name and its verdict
//   datafile_case MANIFEST write NAME OUT  writes that case's file to OUT
#include <cstdio>
#include <cstring>
#include <string>

#include "DatafileCases.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: datafile_case MANIFEST list | write NAME OUT\n");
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
    fprintf(stderr, "usage: datafile_case MANIFEST list | write NAME OUT\n");
    return 2;
}

// Build step: grubbo_songs <output directory> <song>.song ... writes <output directory>/<song>.mid
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Song.h"

// Compiles each song in argument order: the text is read whole, parsed into a fresh Song, turned
// into MIDI bytes and written out. The first failure ends the run with status 1, leaving files
// already written in place.
int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <output directory> <song>.song ...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; i++) {
        std::string source = argv[i];
        std::ifstream in(source);
        if (!in) {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], source.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        Song song;
        std::string error;
        if (!song_parse(text.str(), song, error)) {
            fprintf(stderr, "%s:%s\n", source.c_str(), error.substr(4).c_str());
            return 1;
        }
        // Without a slash, npos + 1 wraps to 0 and keeps the whole name.
        std::string base = source.substr(source.find_last_of('/') + 1);
        std::string target = std::string(argv[1]) + "/" + base.substr(0, base.rfind('.')) + ".mid";
        std::vector<uint8_t> smf = song_write_smf(song);
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
        // Closing flushes the buffer, so the test below also catches late write errors.
        out.close();
        if (!out) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], target.c_str());
            return 1;
        }
        int seconds = int(song_seconds(song) + 0.5);
        printf("%s: \"%s\", %d:%02d, %zu voices, %zu notes\n", target.c_str(), song.title.c_str(),
               seconds / 60, seconds % 60, song.voices.size(), song.notes.size());
    }
    return 0;
}

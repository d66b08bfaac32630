// leveltool: compiles a level description into a level file, or dumps a level file as text.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "LevelText.h"
#include "Sky.h"
#include "world/SceneryPicture.h"
#include "world/Level.h"

static const char* const usage =
    "usage: leveltool compile --manifest MANIFEST [--media DATAFILE] IN.txt OUT.map\n"
    "       leveltool dump    --manifest MANIFEST [--media DATAFILE] IN.map\n"
    "MANIFEST is assets/media/manifest.txt (scenery picture names), DATAFILE the built\n"
    "media/grubbo.dat (the pictures' sizes; without it every picture counts as 64 x 64).\n"
    "Description lines (# starts a comment; x in px, 4 px per column, y grows down):\n"
    "  start HEIGHT [KIND]            the ground at x = 0\n"
    "  line X HEIGHT KIND             straight slope to (X, HEIGHT), ground KIND\n"
    "  smooth X HEIGHT KIND           eased slope to (X, HEIGHT)\n"
    "  food X Y FOOD [COUNT STEP]     Y in px, or ^N for N px above the ground\n"
    "  scenery X NAME [Y]             picture NAME, the centre of its bottom row at X,\n"
    "                                 standing on the ground (or with its bottom at Y)\n"
    "  sky TIME                       clouds, sun, birds and far hills; TIME: morning,\n"
    "                                 noon, late or dusk\n"
    "KIND: grass ice hay wood; FOOD: apple banana egg carrot. See assets/levels/README.\n";

// Options are settled first, then the library and the manifest are loaded, and only then do the
// two modes part: dump reads a level file and prints text, compile reads text and saves a level
// file. The exit status is 2 for a malformed command line, 1 for any other failure and 0 for
// success.
int main(int argc, char** argv) {
    if (argc < 5 || strcmp(argv[2], "--manifest") != 0) {
        fputs(usage, stderr);
        return 2;
    }
    const char* media = nullptr;
    // The option is recognised only directly after the manifest, and only when at least one
    // argument follows its value. The shift below also copies the null that ends argv. For a
    // compile with 8 arguments, argv[6] and argv[7] move to 4 and 5, and argc becomes 6.
    if (strcmp(argv[4], "--media") == 0 && argc > 6) {
        media = argv[5];
        // The remaining arguments move up, as if the option had not been there.
        for (int i = 4; i + 2 <= argc; i++)
            argv[i] = argv[i + 2];
        argc -= 2;
    }
    const std::string mode = argv[1];
    // These counts hold after the shift, so both modes find their input at argv[4] and compile its
    // output at argv[5], with or without --media.
    if ((mode == "compile" && argc != 6) || (mode == "dump" && argc != 5) ||
        (mode != "compile" && mode != "dump")) {
        fputs(usage, stderr);
        return 2;
    }
    // SYSTEM_NONE starts Allegro without a window or input devices, so the tool can run in a build
    // with no display.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fputs("leveltool: cannot start Allegro\n", stderr);
        return 1;
    }
    Manifest manifest;
    std::string err;
    // The names come first; pictures are read only if that worked and a datafile was given.
    if (!manifest.Load(argv[3], err) || (media && !manifest.LoadPictures(media, err))) {
        std::cerr << "leveltool: " << err << '\n';
        return 1;
    }
    Level lv;
    if (mode == "dump") {
        // Load reports its progress on standard output: keep that free for the text.
        fflush(stdout);
        // Descriptor 1 points at standard error while Load runs, and the saved copy brings it back
        // afterwards.
        const int saved = dup(1);
        dup2(2, 1);
        const bool loaded = lv.Load(argv[4]);
        // Text still buffered has to leave before the switch back, or it would end up in the dump.
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        if (!loaded)
            return 1;
        leveltext_dump(lv, manifest, std::cout);
        return 0;
    }
    std::ifstream in(argv[4]);
    if (!in) {
        std::cerr << "leveltool: cannot read " << argv[4] << '\n';
        return 1;
    }
    std::vector<std::string> notes;
    // A description that fails to compile ends here, before Save, so no output is written for it.
    if (!leveltext_compile(in, argv[4], manifest, lv, err, &notes)) {
        std::cerr << err << '\n';
        return 1;
    }
    for (const std::string& note : notes)
        std::cerr << note << '\n';
    // Ground pictures that overlap are drawn in the order the scenery index gives; say where
    // a big one covers a smaller one, which then looks as if it stood behind it.
    for (const SceneryOverlap& o : scenery_overlaps(lv, manifest)) {
        // Only a nearer picture of strictly larger area is reported: 128 x 64 over 64 x 64 is,
        // equal areas are not. Without --media all sizes count as equal, so this loop prints
        // nothing.
        const PictureShape &under = manifest.Shape(o.under->picture),
                           &over = manifest.Shape(o.over->picture);
        if (sky_picture(manifest, o.under->picture) || sky_picture(manifest, o.over->picture) ||
            over.w * over.h <= under.w * under.h)
            continue;
        // A picture number the manifest doesn't name is printed as the number itself. The x is the
        // centre, as scenery lines in a description give it, so the note can be matched to its
        // line.
        auto name = [&](const SceneryPicture* p) {
            const auto n = manifest.byIndex.find(p->picture);
            return (n != manifest.byIndex.end() ? n->second : std::to_string(p->picture)) +
                   " at x " + std::to_string(scenery_centre(manifest.Shape(p->picture), p->x));
        };
        std::cerr << argv[4] << ": note: " << name(o.over) << " is drawn over " << name(o.under)
                  << '\n';
    }
    // Notes don't affect the exit status; only the save decides it here.
    return lv.Save(argv[5]) ? 0 : 1;
}

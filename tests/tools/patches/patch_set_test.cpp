// The patch set the build took from a SoundFont: every instrument and drum the songs ask for
// is in it under the name its index gives, so nothing plays on a stand-in or not at all.
#include <gtest/gtest.h>

#include <allegro.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Song.h"

namespace {

const char* const song_names[] = {"piggies",  "backussr", "birthday", "taxman",
                                  "obladida", "monkey",   "while_my"};

// Programs (0-127) and drum keys the songs play.
void songs_use(std::set<int>& programs, std::set<int>& drums) {
    for (const char* name : song_names) {
        std::ifstream in(std::string(GRUBBO_SOURCE_DIR "/assets/songs/") + name + ".song");
        std::stringstream text;
        text << in.rdbuf();
        Song song;
        std::string error;
        // ASSERT needs a void function, hence the two sets filled by reference. On failure it
        // leaves just this helper; the caller carries on with what was gathered so far.
        ASSERT_TRUE(song_parse(text.str(), song, error)) << name << ": " << error;
        for (const SongNote& n : song.notes) {
            const SongVoice& v = song.voices[size_t(n.voice)];
            // Channel 10 is the General MIDI drum channel: there the key picks the drum, so the
            // voice's program is of no interest.
            if (v.channel == 10)
                drums.insert(n.key);
            else
                programs.insert(v.program);
        }
    }
}

TEST(PatchSet, EveryInstrumentAndDrumOfTheSongsIsThereByName) {
    const std::string path = GRUBBO_RUN_DIR "/patches/patches.dat";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "this build has no SoundFont and plays freepats through an index";
    DATAFILE* dat = load_datafile(path.c_str());
    ASSERT_NE(dat, nullptr) << path;
    std::map<std::string, int> objects; // name -> type
    const char* index = nullptr;
    long indexSize = 0;
    // An Allegro datafile is an array without a count; an entry of type DAT_END closes it.
    for (DATAFILE* d = dat; d->type != DAT_END; d++) {
        const std::string name = get_datafile_property(d, DAT_NAME);
        objects[name] = d->type;
        if (name == "default_cfg") {
            // Points into the loaded datafile, so dat must stay loaded until the text has been
            // copied. The size goes with it because the bytes need not end in a zero.
            index = static_cast<const char*>(d->dat);
            indexSize = d->size;
        }
    }
    ASSERT_NE(index, nullptr) << "no default_cfg in " << path;

    // "N name" for program N - 1; the drum kit's "KEY name" lines between begin_multipatch
    // and end_multipatch.
    std::map<int, std::string> tones, kit;
    std::istringstream lines(std::string(index, size_t(indexSize)));
    bool inKit = false;
    for (std::string line; std::getline(lines, line);) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first, second;
        if (!(words >> first))
            continue;
        words >> second;
        // Tested before the number branch: "129 begin_multipatch" also starts with a digit and
        // would otherwise be stored as a tone.
        if (second == "begin_multipatch")
            inKit = true;
        else if (first == "end_multipatch")
            inKit = false;
        else if (!second.empty() && std::isdigit(static_cast<unsigned char>(first[0])))
            (inKit ? kit : tones)[std::stoi(first)] = second;
    }

    std::set<int> programs, drums;
    songs_use(programs, drums);
    // With no programs the loop below would check nothing and pass.
    ASSERT_FALSE(programs.empty());
    for (int p : programs) {
        // Songs count programs from 0 and the index from 1, so program 40 is looked up under 41.
        // Asking count first keeps operator[] from adding an entry.
        const std::string name = tones.count(p + 1) ? tones[p + 1] : "";
        EXPECT_EQ(objects.count(name) ? objects[name] : 0, DAT_PATCH)
            << "General MIDI program " << p << " (\"" << name << "\") is not in the patch set";
    }
    for (int k : drums) {
        // Drum keys are the same in songs and index, so there is no shift here.
        const std::string name = kit.count(k) ? kit[k] : "";
        EXPECT_EQ(objects.count(name) ? objects[name] : 0, DAT_PATCH)
            << "drum key " << k << " (\"" << name << "\") is not in the patch set";
    }
    unload_datafile(dat);
}

} // namespace

/*
 * Plays songs and samples through Allegro and judges them by what reaches the capture file, not by
 * return codes alone. A measurement takes an offset from quiet_start, plays, rests while the sound
 * is written, and gives the offset to loudest_since. The capture is shared by the tests and keeps
 * growing, so the offset has to be taken before playback starts. The media paths are relative and
 * need the run directory the build fills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "DatafileWriter.h"
#include "Sfx.h"
#include "Song.h"
#include "sound_support.h"
#include "scratch_dir.h"

namespace {

constexpr int QUIET = 64; // of 32767: dither-level noise at most
// About 3 per cent of full scale and well above QUIET, so leftover noise cannot pass for a sound.
constexpr int AUDIBLE = 1000;

// A capture that does not exist yet counts as empty, so a caller can start from offset 0.
long capture_size() {
    struct stat st;
    return stat(play_capture.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

// The loudest sample written to the capture since the given byte offset.
int loudest_since(long offset) {
    FILE* f = fopen(play_capture.c_str(), "rb");
    // -1 lies below AUDIBLE, so a capture that cannot be read fails a loudness check.
    if (!f)
        return -1;
    fseek(f, offset, SEEK_SET);
    int loudest = 0;
    unsigned char b[2];
    while (fread(b, 1, 2, f) == 2)
        loudest = std::max(loudest, std::abs((b[0] | b[1] << 8) - 0x8000));
    fclose(f);
    return loudest;
}

// Lets whatever played before die away; returns the offset from which the capture is fresh.
long quiet_start() {
    // Thirty tries of 200 ms allow about six seconds for old sound to fade.
    for (int tries = 0; tries < 30; tries++) {
        long offset = capture_size();
        rest(200);
        // The file must have grown too: without new samples loudest_since returns 0, which would
        // look like silence.
        if (capture_size() > offset && loudest_since(offset) <= QUIET)
            return capture_size();
    }
    // Records the failure and carries on, since a function that returns a value cannot use a fatal
    // assertion.
    ADD_FAILURE() << "the capture never fell silent";
    return capture_size();
}

// Allegro plays in the background, so the rest has to come before the capture is measured. It also
// bounds what is heard: a sample is judged by its first second and a half.
int loudness_of_sample(SAMPLE* s) {
    long from = quiet_start();
    play_sample(s, 255, 127, 1000, FALSE);
    rest(1500);
    stop_sample(s);
    return loudest_since(from);
}

// The test program has written settings that ask for no MIDI driver and a missing patch file, so
// finding MIDI_DIGMID here shows that sound_install overrides them.
TEST(Sound, TheSoftwareSynthesiserIsPickedWhateverTheUserSettingsSay) {
    ASSERT_EQ(play_install_result, 0) << allegro_error;
    ASSERT_NE(digi_driver, nullptr);
    EXPECT_NE(digi_driver->id, DIGI_NONE);
    ASSERT_NE(midi_driver, nullptr);
    EXPECT_EQ(midi_driver->id, MIDI_DIGMID) << midi_driver->ascii_name;
}

// Adds nothing to its base; the parameter is a song's file name without the ending. Inside this
// namespace it hides the global Song, which is why later code writes ::Song.
class Song : public testing::TestWithParam<const char*> {};

TEST_P(Song, LoadsAndLastsAtLeastAMinute) {
    std::string path = std::string("media/") + GetParam() + ".mid";
    MIDI* m = load_midi(path.c_str());
    ASSERT_NE(m, nullptr) << path;
    int seconds = get_midi_length(m);
    EXPECT_GE(seconds, 60) << path;
    EXPECT_LE(seconds, 180) << path;
    destroy_midi(m);
}

INSTANTIATE_TEST_SUITE_P(All, Song,
                         testing::Values("piggies", "backussr", "birthday", "taxman", "obladida",
                                         "monkey", "while_my"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             // Names each instance after its song, so a failure shows the title
                             // instead of an index.
                             return std::string(i.param);
                         });

TEST(Sound, TheFirstSongIsHeard) {
    ASSERT_EQ(play_install_result, 0);
    MIDI* m = load_midi("media/piggies.mid");
    ASSERT_NE(m, nullptr);
    long from = quiet_start();
    ASSERT_EQ(play_midi(m, FALSE), 0);
    rest(3000);
    // Allegro makes midi_pos negative when nothing plays, so this has to be read before stop_midi.
    EXPECT_GE(midi_pos, 0) << "the song stopped early";
    stop_midi();
    destroy_midi(m);
    EXPECT_GT(loudest_since(from), AUDIBLE);
}

TEST(Sound, ASampleFromADatafileIsHeard) {
    ASSERT_EQ(play_install_result, 0);
    SfxSample jump = sfx_synth("SND_JUMP");
    DatafileWriter w;
    ASSERT_TRUE(w.AddSample("SND_JUMP", jump.freq, jump.data)) << w.Error();
    const ScratchDir scratch("sound");
    std::string path = scratch.File("jump.dat");
    ASSERT_TRUE(w.Write(path)) << w.Error();
    DATAFILE* dat = load_datafile(path.c_str());
    // The datafile has been loaded into memory by now, so its file can go before the sample is
    // played.
    std::remove(path.c_str());
    ASSERT_NE(dat, nullptr);
    ASSERT_EQ(dat[0].type, DAT_SAMPLE);
    EXPECT_GT(loudness_of_sample(static_cast<SAMPLE*>(dat[0].dat)), AUDIBLE);
    unload_datafile(dat);
}

TEST(Sound, EveryGameSoundIsHeard) {
    ASSERT_EQ(play_install_result, 0);
    DATAFILE* dat = load_datafile("media/grubbo.dat");
    ASSERT_NE(dat, nullptr) << "the build writes media/grubbo.dat into the run directory";
    // The six sounds are found by their position in the datafile. The type check guards the cast
    // below and fails if another kind of object moves into this range.
    for (int index = 23; index <= 28; index++) {
        ASSERT_EQ(dat[index].type, DAT_SAMPLE) << index;
        EXPECT_GT(loudness_of_sample(static_cast<SAMPLE*>(dat[index].dat)), AUDIBLE)
            << "sample " << index;
    }
    unload_datafile(dat);
}

} // namespace

namespace {

// The music must leave voices free: a pick-up played over a busy song still sounds.
TEST(Sound, SamplesFindAVoiceWhileASongPlays) {
    ASSERT_EQ(play_install_result, 0);
    DATAFILE* dat = load_datafile("media/grubbo.dat");
    ASSERT_NE(dat, nullptr);
    MIDI* m = load_midi("media/backussr.mid");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(play_midi(m, FALSE), 0);
    rest(2000);
    for (int index = 23; index <= 28; index++) {
        SAMPLE* s = static_cast<SAMPLE*>(dat[index].dat);
        // play_sample returns a negative number when it gets no voice. The short rests put all six
        // starts within about 300 ms, while the song is holding voices of its own.
        EXPECT_GE(play_sample(s, 255, 127, 1000, FALSE), 0) << "sample " << index;
        rest(50);
    }
    stop_midi();
    destroy_midi(m);
    unload_datafile(dat);
}

} // namespace

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An instrument whose patch the synthesiser cannot load plays nothing, and the song around it
// still sounds: so each instrument and each drum our songs ask for is played on its own.
TEST(Sound, EveryInstrumentAndDrumOfTheSongsIsHeard) {
    ASSERT_EQ(play_install_result, 0);
    // Per instrument (drums by key, as 1000 + key): the lowest and highest key it plays and its
    // softest note, where a SoundFont's layers are most likely to leave a gap.
    struct Use {
        // The limits start reversed, so the first note sets both low and high.
        int low = 127, high = 0, softest = 127;
    };
    std::map<int, Use> uses;
    for (const char* name :
         {"piggies", "backussr", "birthday", "taxman", "obladida", "monkey", "while_my"}) {
        ::Song song;
        std::string error;
        ASSERT_TRUE(
            song_parse(read_text(std::string(GRUBBO_SOURCE_DIR "/assets/songs/") + name + ".song"),
                       song, error))
            << name << ": " << error;
        for (const SongNote& n : song.notes) {
            const SongVoice& v = song.voices[size_t(n.voice)];
            // Looking up an id creates its entry. Programs stay below 1000, so a drum on key 38,
            // stored as 1038, cannot mix with program 38.
            Use& u = uses[v.channel == 10 ? 1000 + n.key : v.program];
            u.low = std::min(u.low, n.key);
            u.high = std::max(u.high, n.key);
            u.softest = std::min(u.softest, n.velocity);
        }
    }
    // Single notes, written straight as a song: the notation takes only named drums.
    struct Part {
        std::string what;
        int channel, program, key, velocity;
    };
    std::vector<Part> parts;
    for (const auto& [id, u] : uses) {
        if (id >= 1000) {
            parts.push_back({"drum key " + std::to_string(id - 1000) + " at velocity " +
                                 std::to_string(u.softest),
                             10, 0, id - 1000, u.softest});
            continue;
        }
        // An instrument that uses a single key is played twice on it, as both its lowest and its
        // highest.
        for (int key : {u.low, u.high})
            parts.push_back({"General MIDI program " + std::to_string(id) + ", key " +
                                 std::to_string(key) + " at velocity " + std::to_string(u.softest),
                             1, id, key, u.softest});
    }
    const ScratchDir scratch("sound");
    std::string path = scratch.File("instrument.mid");
    for (const Part& part : parts) {
        ::Song one;
        SongVoice voice;
        voice.channel = part.channel;
        voice.program = part.program;
        one.voices.push_back(voice);
        one.tempos.push_back({0, 120});
        one.notes.push_back({0, 0, 2 * SONG_TICKS_PER_BEAT, part.key, part.velocity});
        one.end = 4 * SONG_TICKS_PER_BEAT;
        std::vector<uint8_t> smf = song_write_smf(one);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
        MIDI* m = load_midi(path.c_str());
        ASSERT_NE(m, nullptr);
        // Waits for the previous note to fade; its tail could otherwise hide an instrument that
        // makes no sound.
        long from = quiet_start();
        play_midi(m, FALSE);
        rest(700);
        stop_midi();
        destroy_midi(m);
        const int loudest = loudest_since(from);
        // Not fatal, so one run lists all the silent instruments and drums.
        EXPECT_GT(loudest, AUDIBLE) << part.what;
        printf("%s: loudest %d of 32767\n", part.what.c_str(), loudest);
    }
    std::remove(path.c_str());
}

} // namespace

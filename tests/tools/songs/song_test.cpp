/*
 * Checks the song notation from text to sound: which notes song_parse makes, how long a song
 * lasts, which line a mistake is blamed on, and whether Allegro can load what song_write_smf
 * writes. The notation tests share one small song, base, and compare its notes voice by voice
 * through notes_of; the tempo and mistake tests edit a copy of its text first. The shipped songs
 * are then parsed and measured as whole pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Song.h"
#include "scratch_dir.h"

namespace {

const std::string base = R"(title Test
tempo 120
meter 4
voice lead channel 1 program fiddle octave 4
voice bass channel 2 program 32 octave 2
voice kit channel 10
groove g kick x... hat ..o.
section A
  chords C | F G
  lead notes c5:4 e g:4. a:8 |
    b4:4 r:4 c5:4t d e
  bass pattern 1:2 5-
  kit groove g
section B from A
  transpose 2
  kit rest
form A B
)";

// For texts that must parse. A failure is recorded with the parser's message, but the song is
// still returned, so callers that index into its notes check the count first where it matters.
Song parse(const std::string& text) {
    Song song;
    std::string error;
    EXPECT_TRUE(song_parse(text, song, error)) << error;
    return song;
}

// One voice's notes as (start, length, key, velocity), in the order the song holds them; start and
// length are in ticks.
std::vector<std::tuple<long, long, int, int>> notes_of(const Song& s, int voice) {
    std::vector<std::tuple<long, long, int, int>> out;
    for (const SongNote& n : s.notes)
        if (n.voice == voice)
            out.emplace_back(n.start, n.length, n.key, n.velocity);
    return out;
}

TEST(SongNotation, MelodiesKeepOctaveAndDurationUntilChanged) {
    // A beat is 480 ticks. The dotted g:4. starts at 960 and lasts 720, so a:8 starts at 1680; 92%
    // of 720 is 662.4, cut to 662. The triplet c5:4t d e has 320 ticks a note, hence 2880, 3200
    // and 3520.
    Song s = parse(base);
    // start, sounding length (92% of the written one), key, velocity (bar > beat > between)
    std::vector<std::tuple<long, long, int, int>> lead = {
        {0, 441, 72, 98},    {480, 441, 76, 88},  {960, 662, 79, 88},  {1680, 220, 81, 80},
        {1920, 441, 71, 98}, {2880, 294, 72, 88}, {3200, 294, 74, 80}, {3520, 294, 76, 80},
    };
    auto got = notes_of(s, 0);
    // Eight notes from section A and eight from its copy B. The resize keeps A's; the transposed
    // ones are looked at in the next test.
    ASSERT_EQ(got.size(), 16u);
    got.resize(8);
    EXPECT_EQ(got, lead);
}

TEST(SongNotation, PatternsFollowTheChordsAndCopiesTranspose) {
    Song s = parse(base);
    // The pattern has two half-bar steps, root and lower fifth, and each step uses the chord
    // sounding at that moment. In the bar "F G" the root step falls on F, giving 41, and the fifth
    // on G, giving 43 + 7 - 12 = 38. Section B adds 2 to each key.
    std::vector<int> keys;
    for (auto& n : notes_of(s, 1))
        keys.push_back(std::get<2>(n));
    // C: C2 G1 | F: F2, G: D2 (the fifth below G2); then all of it a tone higher.
    EXPECT_EQ(keys, (std::vector<int>{36, 31, 41, 38, 38, 33, 43, 40}));
    // Note 8 is the first of section B: two bars of 1920 ticks put it at 3840, and C5 goes from 72
    // to 74.
    EXPECT_EQ(notes_of(s, 0)[8], std::make_tuple(3840L, 441L, 74, 98));
}

TEST(SongNotation, GroovesDivideEachBarAndStopWhenRested) {
    Song s = parse(base);
    std::vector<std::pair<long, int>> hits;
    for (auto& n : notes_of(s, 2))
        hits.emplace_back(std::get<0>(n), std::get<2>(n));
    // Four signs share a bar of 1920 ticks, 480 each, so the hat's third sign falls on 960.
    // Nothing starts from 3840 on, because B rests the kit.
    EXPECT_EQ(hits,
              (std::vector<std::pair<long, int>>{{0, 36}, {960, 42}, {1920, 36}, {2880, 42}}));
}

TEST(SongNotation, LengthFollowsTempoChanges) {
    struct Case {
        const char* tempoLine;
        double seconds;
    } cases[] = {
        {"", 8.5},              // four bars at 120, and half a second to ring out
        {"  tempo 60\n", 13.0}, // the copy at half speed (8 s), the tail at 60 too
    };
    for (const Case& c : cases) {
        std::string text = base;
        // Placed inside section B, so A keeps 120. The tail is one beat long at the closing tempo:
        // 4 s + 8 s + 1 s = 13 s.
        text.insert(text.find("  transpose 2"), c.tempoLine);
        Song s = parse(text);
        EXPECT_DOUBLE_EQ(song_seconds(s), c.seconds) << c.tempoLine;
    }
}

TEST(SongNotation, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char *find, *replace;
        int line;
        const char* says;
    } cases[] = {
        {"e g:4. a:8 |", "e | g:4. a:8", 10, "bar line in the middle"},
        {"c5:4t d e", "c5:4t d e f", 10, "plays"},
        {"c5:4t d e", "c5:4t d", 10, "plays"},
        {"chords C | F G", "chords C | F Gx7", 9, "unknown chord"},
        {"chords C | F G", "chords C | | F G", 9, "empty bar"},
        {"  kit groove g\n", "  kit groove h\n", 13, "no groove"},
        {"  kit groove g\n", "  kit notes c4:1 | c4:1\n", 13, "drum voice plays grooves"},
        {"  bass pattern 1:2 5-", "  bass groove g", 12, "only the drum voice"},
        {"  bass pattern 1:2 5-", "  flute pattern 1:2", 12, "no voice"},
        {"  bass pattern 1:2 5-", "  bass pattern 1:3", 12, "bad duration"},
        {"  bass pattern 1:2 5-", "  bass pattern 1:2 x", 12, "bad pattern step"},
        {"b4:4 r:4", "b9:4 r:4", 10, "out of the MIDI range"},
        {"g:4. a:8", "g:8. h:16", 10, "bad note"},
        {"form A B", "form A C", 17, "no section \"C\""},
        {"form A B", "", 1, "no form"},
        {"tempo 120", "tempo 500", 2, "tempo must be"},
        {"voice bass channel 2", "voice bass channel 1", 5, "share a channel"},
        {"section B from A", "section B from Z", 14, "no section \"Z\""},
        {"meter 4", "metre 4", 3, "cannot read"},
    };
    for (const Case& c : cases) {
        std::string text = base;
        size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, std::string(c.find).size(), c.replace);
        Song s;
        std::string error;
        EXPECT_FALSE(song_parse(text, s, error)) << c.replace;
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u)
            << c.replace << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.replace << ": " << error;
    }
}

// What Allegro's own loader makes of a written file: the tracks, the division, the notes.
TEST(SongFile, AllegroLoadsTheTracksWeWrite) {
    Song s = parse(base);
    std::vector<uint8_t> smf = song_write_smf(s);
    // 14 bytes is the size of a MIDI header chunk; checking it first keeps the four-byte read
    // below within the vector.
    ASSERT_GE(smf.size(), 14u);
    EXPECT_EQ(std::string(smf.begin(), smf.begin() + 4), "MThd");
    const ScratchDir scratch("song");
    std::string path = scratch.File("song.mid");
    {
        // The inner block closes the stream, so the bytes are on disk before load_midi opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
    }
    MIDI* m = load_midi(path.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->divisions, SONG_TICKS_PER_BEAT);
    int tracks = 0;
    // Allegro's MIDI has a fixed array of tracks, and the unused ones have null data.
    for (const auto& t : m->track)
        tracks += t.data != nullptr;
    EXPECT_EQ(tracks, 4); // tempo track and three voices
    // The lead's track: after its set-up events, the first note-on is C5 on channel 1.
    const auto& lead = m->track[1];
    std::vector<uint8_t> bytes(lead.data, lead.data + lead.len);
    // 0x90 is a note-on for channel 1, followed by key and velocity, the same 72 and 98 that the
    // parsed notes have.
    const uint8_t on[] = {0x90, 72, 98};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), on, on + 3), bytes.end());
    // FF 2F 00 is the end-of-track event that closes a MIDI track.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()),
              (std::vector<uint8_t>{0xFF, 0x2F, 0x00}));
    destroy_midi(m);
    std::remove(path.c_str());
}

class ShippedSong : public testing::TestWithParam<const char*> {};

// Our seven songs: one to three minutes each, several instruments and the drums, and a last
// chord struck together rather than a fade into nothing.
TEST_P(ShippedSong, IsAFinishedPiece) {
    std::ifstream in(std::string(GRUBBO_SOURCE_DIR "/assets/songs/") + GetParam() + ".song");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    Song s = parse(text.str());
    EXPECT_GE(song_seconds(s), 60.0);
    EXPECT_LE(song_seconds(s), 180.0);
    std::set<int> programs, playing;
    bool drums = false;
    for (const SongNote& n : s.notes) {
        playing.insert(n.voice);
        if (s.voices[n.voice].channel == 10)
            drums = true;
        else
            programs.insert(s.voices[n.voice].program);
    }
    EXPECT_GE(programs.size(), 3u);
    EXPECT_TRUE(drums);
    // playing holds voice numbers without repeats, so equal sizes mean that each declared voice
    // has at least one note.
    EXPECT_EQ(playing.size(), s.voices.size()) << "a voice that never plays";
    ASSERT_FALSE(s.notes.empty());
    // Counts on the notes being in order of start: the last one then marks the final moment, and
    // the loop gathers the voices that strike on that very tick.
    long last = s.notes.back().start;
    std::set<int> atEnd;
    for (const SongNote& n : s.notes)
        if (n.start == last)
            atEnd.insert(n.voice);
    EXPECT_GE(atEnd.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSong,
                         testing::Values("piggies", "backussr", "birthday", "taxman", "obladida",
                                         "monkey", "while_my"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             // gtest takes letters, digits and underscores in a test name, so a
                             // new song's file name has to keep to those.
                             return std::string(i.param);
                         });

} // namespace

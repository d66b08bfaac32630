/*
 * Checks the level records from their bytes up to the screen. The first tests take a RecordTable
 * through records_encode and records_decode, with whole, cut and altered bytes, and check how
 * records_add_run and records_merge choose the better values. Then Records objects open and save a
 * file in the scratch folder, including two that share one file and some whose file cannot be
 * used. The last tests check the text of the level-complete screen and play a finishing frame that
 * passes through the game, the records and that screen. Times are whole hundredths of a second,
 * and days are numbers such as 20261219 for 2026-12-19.
 */
#include "screens_fixture.h"

#include <sys/stat.h>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "characters/Pig.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Records.h"
#include "world/BinaryIO.h"

using RecordsTest = ScreensTest;

namespace {

// Replaces the file's content. Binary mode and the explicit size keep zero bytes and line ends as
// they are, which the record format needs.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a record that is set. Each value is followed by its own day, because the best time and
// the best score can come from different runs.
LevelRecord rec(int timeCs, int timeDate, int score, int scoreDate) {
    return {true, timeCs, timeDate, score, scoreDate};
}

// Levels 0, 2 and 3 set; level 1 never finished.
RecordTable sample() {
    // The values lie near the limits on purpose: a negative score, the shortest time of 1, the
    // largest int as a score, and days from 19700101 to 99991231.
    RecordTable t;
    t.level[0] = rec(4712, 20261219, 3120, 20261218);
    t.level[2] = rec(5101, 20250101, -40, 20250102);
    t.level[3] = rec(1, 19700101, 2147483647, 99991231);
    return t;
}

// Two records that are not set count as equal whatever their other fields hold, since those mean
// nothing without the flag.
bool same(const LevelRecord& a, const LevelRecord& b) {
    return a.set == b.set && (!a.set || (a.timeCs == b.timeCs && a.timeDate == b.timeDate &&
                                         a.score == b.score && a.scoreDate == b.scoreDate));
}

std::string describe(const LevelRecord& r) {
    if (!r.set)
        return "none";
    return std::to_string(r.timeCs) + "cs@" + std::to_string(r.timeDate) + " " +
           std::to_string(r.score) + "@" + std::to_string(r.scoreDate);
}

// A record's 24 bytes with its fields as given and a check value that matches them, so that a
// case can reach the range checks behind the check value.
std::string checked_record(int levelNo, int timeCs, int timeDate, int score, int scoreDate) {
    RecordTable t;
    t.level[0] = rec(timeCs, timeDate, score, scoreDate);
    // The table holds one record, so what follows the 12-byte header is exactly its 24 bytes. This
    // counts on records_encode writing the fields as given, even a time of 0 or a day that does
    // not exist.
    std::string one = records_encode(t).substr(12);
    // The check covers the level field too: encode at level 0, then recompute by hand.
    unsigned char* b = reinterpret_cast<unsigned char*>(one.data());
    le32_put(b, levelNo);
    // This is the 32-bit FNV-1a hash over the first 20 bytes: the level, the time, the score and
    // the two days. Each byte is mixed in before the multiplication, and the unsigned arithmetic
    // wraps as the hash requires. The result goes into the last four bytes.
    uint32_t h = 2166136261u;
    for (int i = 0; i < 20; i++) {
        h ^= b[i];
        h *= 16777619u;
    }
    le32_put(b + 20, int32_t(h));
    return one;
}

// Makes the 12 bytes in front of the records: the magic word, then version and count as four bytes
// each. Nothing ties the count to what follows, so a case can claim more or fewer records than it
// holds.
std::string header(int version, int count) {
    std::string out = "GREC";
    unsigned char f[4];
    for (int v : {version, count}) {
        le32_put(f, v);
        out.append(reinterpret_cast<const char*>(f), 4);
    }
    return out;
}

} // namespace

TEST_F(RecordsTest, TablesGoThroughTheFileUnchanged) {
    // The scores run upwards from -2 at level 0 and reach 0 at level 2, so negative and zero
    // scores make the trip as well. The empty table checks that a file without records is sound.
    RecordTable all;
    for (int n = 0; n < RECORD_LEVELS; n++)
        all.level[n] = rec(100 * (n + 1), 20260101 + n, n - 2, 20261201 + n);
    const RecordTable tables[] = {RecordTable(), sample(), all};
    for (const RecordTable& t : tables) {
        const std::string bytes = records_encode(t);
        // Starts out non-empty so that the decoder has to clear it; a sound file must leave no old
        // message standing.
        std::string damage = "not set";
        const RecordTable back = records_decode(bytes, &damage);
        EXPECT_EQ(damage, "");
        for (int n = 0; n < RECORD_LEVELS; n++)
            EXPECT_TRUE(same(back.level[n], t.level[n]))
                << "level " << n << ": " << describe(back.level[n]) << " vs "
                << describe(t.level[n]);
    }
    // The layout a reader of the file relies on: magic, version, count, then 24 bytes a record.
    const std::string bytes = records_encode(sample());
    // Three records are set, so the size is 12 + 72 = 84 bytes. Level 1 takes no room: the record
    // after level 0 starts at byte 36 and names level 2. Bytes 32 to 35 hold the first record's
    // check value.
    ASSERT_EQ(bytes.size(), 12u + 3 * 24);
    EXPECT_EQ(bytes.substr(0, 4), "GREC");
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(le32_get(b + 4), 1);
    EXPECT_EQ(le32_get(b + 8), 3);
    EXPECT_EQ(le32_get(b + 12), 0);        // level
    EXPECT_EQ(le32_get(b + 16), 4712);     // hundredths
    EXPECT_EQ(le32_get(b + 20), 20261219); // its day
    EXPECT_EQ(le32_get(b + 24), 3120);     // score
    EXPECT_EQ(le32_get(b + 28), 20261218); // its day
    EXPECT_EQ(le32_get(b + 36), 2);        // the next record: level 2
}

TEST_F(RecordsTest, DamagedFilesGiveNoRecordsForWhatIsDamaged) {
    const std::string good = records_encode(sample());
    // The three records start at bytes 12, 36 and 60, so they can be put behind other headers or
    // replaced one at a time.
    const std::string r0 = good.substr(12, 24), r2 = good.substr(36, 24), r3 = good.substr(60, 24);
    std::string flipped = good;
    // The record starts at byte 36 and its time takes bytes 40 to 43. This changes byte 42, which
    // puts the time off by 1048576 hundredths while the check value stays as it was.
    flipped[12 + 24 + 6] ^= 0x10; // a bit of level 2's time
    struct Case {
        const char* name;
        std::string bytes;
        // An empty pair of braces leaves each entry false: no record may survive. An unreadable
        // header or an unknown version costs the whole table, while a bad record costs just
        // itself. With the last five bytes gone, level 3 has 19 of its 24 bytes and is dropped,
        // but levels 0 and 2 stay.
        bool levels[RECORD_LEVELS]; // which of sample()'s records survive
    } cases[] = {
        {"empty", "", {false, false, false, false}},
        {"not a records file", "hello, world, this is text", {false, false, false, false}},
        {"a high-score file by mistake", std::string("\x10\x27\0\0", 4), {}},
        {"unknown version", header(2, 3) + r0 + r2 + r3, {}},
        {"header cut short", good.substr(0, 10), {}},
        {"last record cut short", good.substr(0, good.size() - 5), {true, false, true, false}},
        {"count larger than the records", header(1, 5) + r0 + r2 + r3, {true, false, true, true}},
        {"count smaller than the records", header(1, 2) + r0 + r2 + r3, {true, false, true, false}},
        {"negative count", header(1, -1) + r0 + r2 + r3, {}},
        {"bytes after the records", good + "xyz", {true, false, true, true}},
        {"a flipped bit in one record", flipped, {true, false, false, true}},
        {"a level beyond the four",
         header(1, 2) + r0 + checked_record(4, 100, 20260101, 5, 20260101),
         {true, false, false, false}},
        {"a negative level",
         header(1, 2) + checked_record(-1, 100, 20260101, 5, 20260101) + r2,
         {false, false, true, false}},
        {"a time of zero",
         header(1, 2) + checked_record(1, 0, 20260101, 5, 20260101) + r3,
         {false, false, false, true}},
        {"a day that is no date",
         header(1, 2) + r0 + checked_record(1, 100, 20261332, 5, 20260101),
         {true, false, false, false}},
    };
    const RecordTable want = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damage;
        const RecordTable got = records_decode(c.bytes, &damage);
        // Damage is reported even where no record is lost, as with extra bytes at the end or a
        // count of 5 in front of three records.
        EXPECT_NE(damage, "") << "the damage is told";
        for (int n = 0; n < RECORD_LEVELS; n++) {
            if (c.levels[n])
                EXPECT_TRUE(same(got.level[n], want.level[n])) << "level " << n << " kept";
            else
                EXPECT_FALSE(got.level[n].set) << "level " << n << ": " << describe(got.level[n]);
        }
    }
}

TEST_F(RecordsTest, NoCutOrFlippedByteMakesUpARecord) {
    // Whatever is cut off or changed, a record read back is one that was written, never a mix.
    const std::string good = records_encode(sample());
    const RecordTable want = sample();
    // Losing a record is allowed here; what must not happen is a record that differs from the one
    // written for its level. Passing no string for the damage has to work too.
    auto only_written = [&](const std::string& bytes, const std::string& what) {
        const RecordTable got = records_decode(bytes, nullptr);
        for (int n = 0; n < RECORD_LEVELS; n++) {
            if (got.level[n].set) {
                EXPECT_TRUE(same(got.level[n], want.level[n]))
                    << what << ", level " << n << ": " << describe(got.level[n]);
            }
        }
    };
    // Tries each length from 0 to 83 bytes, so the cut falls inside the header, inside each record
    // and on each border between them.
    for (size_t size = 0; size < good.size(); size++)
        only_written(good.substr(0, size), "cut to " + std::to_string(size));
    // Flips one bit at a time through the 84 bytes, 672 variants in all. A changed level number is
    // covered as well: were it outside the check value, level 0's record could turn up as level
    // 1's.
    for (size_t i = 0; i < good.size(); i++)
        for (int bit = 0; bit < 8; bit++) {
            std::string bytes = good;
            bytes[i] = char(bytes[i] ^ (1 << bit));
            only_written(bytes, "byte " + std::to_string(i) + " bit " + std::to_string(bit));
        }
}

// Time and score are judged apart, and a field takes the day of the run only when it is beaten.
// With 4000 and 500 as the best, a run of 3999 and 300 changes the time and its day but leaves the
// score and its day alone. An equal value is no record, and with negative scores -10 beats -90.
TEST_F(RecordsTest, TheFasterTimeAndTheLargerScoreWin) {
    struct Case {
        const char* name;
        LevelRecord before;
        int timeCs, score;
        bool newTime, newScore;
        LevelRecord after;
    } cases[] = {
        {"first finish sets both", LevelRecord(), 5000, 300, true, true,
         rec(5000, 20261219, 300, 20261219)},
        {"slower and fewer points: nothing", rec(4000, 20261201, 500, 20261202), 5000, 300, false,
         false, rec(4000, 20261201, 500, 20261202)},
        {"faster only", rec(4000, 20261201, 500, 20261202), 3999, 300, true, false,
         rec(3999, 20261219, 500, 20261202)},
        {"more points only", rec(4000, 20261201, 500, 20261202), 4500, 501, false, true,
         rec(4000, 20261201, 501, 20261219)},
        {"an equal time keeps the older day", rec(4000, 20261201, 500, 20261202), 4000, 500, false,
         false, rec(4000, 20261201, 500, 20261202)},
        {"a score lost on the way can still be a record", rec(4000, 20261201, -90, 20261202), 4100,
         -10, false, true, rec(4000, 20261201, -10, 20261219)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordTable t;
        t.level[2] = c.before;
        const RecordNews news = records_add_run(t, 2, c.timeCs, c.score, 20261219);
        EXPECT_EQ(news.time, c.newTime);
        EXPECT_EQ(news.score, c.newScore);
        EXPECT_TRUE(same(t.level[2], c.after)) << describe(t.level[2]);
        for (int n : {0, 1, 3})
            EXPECT_FALSE(t.level[n].set) << "level " << n << " untouched";
    }
    RecordTable t;
    // RECORD_LEVELS is the first number past the last level, so this meets the limit exactly.
    const RecordNews none = records_add_run(t, RECORD_LEVELS, 100, 5, 20261219);
    EXPECT_FALSE(none.time || none.score) << "a level out of range keeps nothing";

    // Merging two copies' tables: each field from the better one, in either order.
    RecordTable a, b;
    a.level[0] = rec(4000, 20261201, 500, 20261201);
    b.level[0] = rec(3500, 20261205, 200, 20261205);
    b.level[1] = rec(7000, 20261206, 10, 20261206);
    // The merged level 0 has 3500 from one table and 500 from the other, each with its own day.
    // Level 1 is set in just one table and is taken over whole; level 2 is in neither and stays
    // unset.
    for (const RecordTable& m : {records_merge(a, b), records_merge(b, a)}) {
        EXPECT_TRUE(same(m.level[0], rec(3500, 20261205, 500, 20261201))) << describe(m.level[0]);
        EXPECT_TRUE(same(m.level[1], b.level[1]));
        EXPECT_FALSE(m.level[2].set);
    }
}

TEST_F(RecordsTest, TwoCopiesOfTheGameKeepTheBetterRecords) {
    const std::string path = Scratch(RECORDS_FILE);
    Records first, second;
    testing::internal::CaptureStdout();
    // Both objects open before either one writes, so each starts with an empty table, as two
    // running games would.
    first.Open(path);
    second.Open(path); // both read no file
    const std::string opened = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, "") << "no file yet is no news";

    // The time is cut to whole hundredths, so 30.004 s is kept as 3000.
    EXPECT_TRUE(first.LevelFinished(0, 30.004f, 200, 20261218).time);
    // The second copy read the file before the first one wrote: its slower run sets no time,
    // and its larger score goes in beside the first copy's time.
    const RecordNews news = second.LevelFinished(0, 41.5f, 900, 20261219);
    EXPECT_FALSE(news.time);
    EXPECT_TRUE(news.score);
    Records later;
    later.Open(path);
    EXPECT_TRUE(same(later.Of(0), rec(3000, 20261218, 900, 20261219))) << describe(later.Of(0));
    EXPECT_TRUE(same(second.Of(0), later.Of(0))) << "the second copy shows the file's best";
    // A run that sets nothing writes nothing.
    const auto before = std::filesystem::last_write_time(path);
    const std::string bytes = read_file(path);
    EXPECT_FALSE(first.LevelFinished(0, 50, 0, 20261220).time);
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_FALSE(records.Of(0).set) << "the game's own records are apart";
}

TEST_F(RecordsTest, AFileThatCannotBeReadOrSavedIsToldInOneLine) {
    // The wanted line holds the word FILE because the scratch path is known only when the test
    // runs; the loop puts the path in before comparing. A sound file says nothing.
    struct Case {
        const char* name;
        std::string bytes; // the file's content
        bool folder;       // a folder in the file's place
        const char* line;  // what Open says, with FILE for the path
    } cases[] = {
        {"sound", records_encode(sample()), false, ""},
        {"damaged", records_encode(sample()).substr(0, 50), false,
         "The records in FILE are damaged (it is cut short or holds a wrong count): what is "
         "damaged is left out\n"},
        {"a folder in its place", "", true,
         "Could not read the records from FILE: it is a folder, not a file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(RECORDS_FILE);
        // The round before may have left a file or a folder under this name; remove_all takes away
        // either and does not mind if there is none.
        std::filesystem::remove_all(path);
        if (c.folder)
            ASSERT_TRUE(std::filesystem::create_directory(path));
        else
            write_file(path, c.bytes);
        Records r;
        testing::internal::CaptureStdout();
        r.Open(path);
        std::string want = c.line;
        if (const size_t at = want.find("FILE"); at != std::string::npos)
            want.replace(at, 4, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    }
    // Level 0 survives the cut above; the whole sample, read soundly, has level 3 as well.
    Records damaged;
    std::filesystem::remove_all(Scratch(RECORDS_FILE));
    // Fifty bytes hold the header, the whole first record up to byte 36 and 14 bytes of the
    // second. So level 0 can be read, and level 2 cannot.
    write_file(Scratch(RECORDS_FILE), records_encode(sample()).substr(0, 50));
    testing::internal::CaptureStdout();
    damaged.Open(Scratch(RECORDS_FILE));
    // Ends the capture and drops the message, which the loop above has already compared.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(same(damaged.Of(0), sample().level[0]));
    EXPECT_FALSE(damaged.Of(2).set);
    // The next record written replaces the damaged file with a sound one.
    EXPECT_TRUE(damaged.LevelFinished(1, 12.0f, 40, 20261219).time);
    std::string damage;
    const RecordTable back = records_decode(read_file(Scratch(RECORDS_FILE)), &damage);
    EXPECT_EQ(damage, "");
    EXPECT_TRUE(same(back.level[0], sample().level[0]));
    EXPECT_TRUE(same(back.level[1], rec(1200, 20261219, 40, 20261219)));

    // A record that cannot be saved: one line, and the game keeps it for this run.
    write_file(Scratch("blocker"), "a file, not a folder");
    Records blocked;
    testing::internal::CaptureStdout();
    blocked.Open(Scratch("blocker/grubbo.records"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not read the records from " +
                                                          Scratch("blocker/grubbo.records") +
                                                          ": Not a directory\n");
    testing::internal::CaptureStdout();
    // A failed save does not take back the news: the run still counts as a record, and Of returns
    // it, with 61.25 s held as 6125.
    EXPECT_TRUE(blocked.LevelFinished(3, 61.25f, 7000, 20261219).time);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not save the records to " +
                                                          Scratch("blocker/grubbo.records") +
                                                          ": Not a directory\n");
    EXPECT_TRUE(same(blocked.Of(3), rec(6125, 20261219, 7000, 20261219)));
}

TEST_F(RecordsTest, TheLevelCompleteLinesShowTheRunBesideTheBest) {
    struct Case {
        const char* name;
        float seconds;
        int score;
        // The best as it stands after the run was counted. That is why a first finish shows the
        // same values for the run and the best, both with the day of the run.
        LevelRecord best;
        RecordNews news;
        // The two best lines carry separate days, as in the second case: the time is from
        // 2026-12-01 and the score from 2026-12-19. Minutes are split off, so 99.5 s reads
        // 1:39.50, and the news line is empty when neither value was beaten.
        EndOfLevelLines want;
    } cases[] = {
        {"a first finish",
         47.123f,
         3120,
         rec(4712, 20261219, 3120, 20261219),
         {true, true},
         {"Time 0:47.12", "Best 0:47.12  2026-12-19", "Score 3120", "Best 3120  2026-12-19",
          "A new best time and score!"}},
        {"slower, more points",
         61.0f,
         4000,
         rec(4712, 20261201, 4000, 20261219),
         {false, true},
         {"Time 1:01.00", "Best 0:47.12  2026-12-01", "Score 4000", "Best 4000  2026-12-19",
          "A new best score!"}},
        {"faster only",
         40.0f,
         10,
         rec(4000, 20261219, 3120, 20261201),
         {true, false},
         {"Time 0:40.00", "Best 0:40.00  2026-12-19", "Score 10", "Best 3120  2026-12-01",
          "A new best time!"}},
        {"no record",
         99.5f,
         0,
         rec(4000, 20261219, 3120, 20261201),
         {false, false},
         {"Time 1:39.50", "Best 0:40.00  2026-12-19", "Score 0", "Best 3120  2026-12-01", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndOfLevelLines got = end_of_level_lines(c.seconds, c.score, c.best, c.news);
        EXPECT_EQ(got.time, c.want.time);
        EXPECT_EQ(got.bestTime, c.want.bestTime);
        EXPECT_EQ(got.score, c.want.score);
        EXPECT_EQ(got.bestScore, c.want.bestScore);
        EXPECT_EQ(got.news, c.want.news);
    }
}

// Plays the whole path: one frame finds the player past the end, takes the time and the points of
// the level, hands them to the global records and switches to the level-complete screen with the
// news.
TEST_F(LevelsTest, FinishingALevelKeepsItsRecordsAndTheHighScoreAlone) {
    menu.highscore = 50;
    game.currentLevel = 2;
    ASSERT_TRUE(game.Restart());
    player.levelStartScore = 1000;
    player.score = 1450;
    game.playTime = 12.345f;
    // Places the player so that the next frame finishes the level without any key being pressed.
    player.x = 4.0f * LevelColumns(2) - 10; // past the end
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Press(game, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Active(), &endoflevel);
    const LevelRecord& r = records.Of(2);
    ASSERT_TRUE(r.set);
    // The finishing frame's own time is added to the 12.345 s before the record is taken, which
    // gives about 1236. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(r.timeCs, 1236, 1) << "the clock of the finishing frame";
    // The score at the start of the level is taken off: 1450 - 1000 = 450.
    EXPECT_EQ(r.score, 450) << "the points of this level only";
    EXPECT_EQ(r.timeDate, records_today());
    EXPECT_TRUE(endoflevel.news.time && endoflevel.news.score);
    // The text is compared up to the whole seconds, so the exact length of the frame does not
    // matter here.
    EXPECT_NE(out.find("Level 2 finished in 0:12."), std::string::npos) << out;
    EXPECT_FLOAT_EQ(records_best_time(2), float(r.timeCs) / 100.0f);
    // A level without a record gives -1, which cannot be mistaken for a time.
    EXPECT_EQ(records_best_time(1), -1.0f);
    EXPECT_EQ(menu.highscore, 50) << "the high score changes only at the end of the story";

    // A score held at the largest value: the level's points stop there too.
    ASSERT_TRUE(game.Restart());
    // Taking -10 from the largest int would give a number ten too large for an int, so the
    // difference has to stop at INT_MAX. It also beats the 450 kept above, so it must show up in
    // the record.
    player.levelStartScore = -10;
    player.score = INT_MAX;
    player.x = 4.0f * LevelColumns(2) - 10;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Press(game, {}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(records.Of(2).score, INT_MAX);
}

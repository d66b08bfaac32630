// Replay files: what is written reads back the same, and every damaged, cut or foreign file
// is refused with a reason instead of being played.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "characters/Replay.h"
#include "world/BinaryIO.h"
#include "world/Random.h"

namespace {

// Builds a replay in memory, turns it into bytes or a file, and checks that reading restores it or
// refuses it with a fitting reason. The damage cases all start from the bytes of one sample and
// edit them by field number, mending the check value where a later check is meant to speak. The
// sample gives its fields distinct values, so that swapped ones show, and its fifty frames go
// through every combination of the three inputs. Further tests cover which level and play a replay
// fits, and the seeded random draws that a repeatable run needs.
Replay sample_replay() {
    Replay r;
    r.play = replay_play_build();
    r.level = 2;
    r.levelHash = 0x0123456789abcdefULL;
    r.seed = 77;
    r.startScore = 1230;
    r.lossTime = 0.0007f;
    r.pigAnim = -3.5f;
    r.chaserAnim = 12.25f;
    r.outcome = {REPLAY_COMPLETE, 20.125f, 4321.5f, 512.25f, 2890, 14};
    for (int i = 0; i < 50; i++) {
        ReplayFrame f;
        f.dt = i % 7 == 0 ? 0.001f : 1.0f / 60 + float(i) * 1e-5f;
        f.input.left = i % 5 == 0;
        f.input.right = i % 2 == 0;
        f.input.jump = i % 3 == 0;
        f.interrupted = i == 30;
        r.frames.push_back(f);
    }
    return r;
}

bool same_frames(const Replay& a, const Replay& b) {
    if (a.frames.size() != b.frames.size())
        return false;
    for (size_t i = 0; i < a.frames.size(); i++) {
        const ReplayFrame &x = a.frames[i], &y = b.frames[i];
        // The step is compared bit by bit: even the smallest rounding in a stored step would make
        // a replayed run drift from the recorded one.
        if (memcmp(&x.dt, &y.dt, sizeof x.dt) != 0 || x.input.left != y.input.left ||
            x.input.right != y.input.right || x.input.jump != y.input.jump ||
            x.interrupted != y.interrupted)
            return false;
    }
    return true;
}

// The check value mended after a change, so the change reaches the checks behind it.
void mend(std::vector<unsigned char>& b) {
    // The last four bytes hold the check value of all bytes before them. This has to be the last
    // edit, since any change made after it leaves the value stale again.
    le32_put(b.data() + b.size() - 4, int32_t(replay_check_value(b.data(), b.size() - 4)));
}

void put_field(std::vector<unsigned char>& b, size_t field, int32_t v) {
    // Fields are four bytes wide and numbered from the start of the file. The check value is left
    // as it was, so without mend() the file counts as damaged unless an earlier check refuses it.
    le32_put(b.data() + 4 * field, v);
}

void put_float(std::vector<unsigned char>& b, size_t field, float v) {
    int32_t bits;
    // Copying the bits keeps NaN and infinity intact, which a conversion to an integer could not.
    memcpy(&bits, &v, sizeof bits);
    put_field(b, field, bits);
}

// These are field numbers, not byte offsets. Each frame takes two fields, its step and then its
// input, so frame i, counted from 0, starts at FIRST_FRAME + 2 * i.
constexpr size_t OUTCOME_END = 11, OUTCOME_TIME = 12, FRAME_COUNT = 18, FIRST_FRAME = 19;

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = sample_replay();
    const std::vector<unsigned char> bytes = replay_bytes(r);
    // 19 header fields, two for each of the 50 frames and the check value make 120 fields, or 480
    // bytes.
    EXPECT_EQ(bytes.size(), 4u * (19 + 2 * 50 + 1));
    Replay back;
    std::string why;
    ASSERT_TRUE(replay_parse(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back.play, r.play);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.levelHash, r.levelHash);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.startScore, r.startScore);
    EXPECT_EQ(back.lossTime, r.lossTime);
    EXPECT_EQ(back.pigAnim, r.pigAnim);
    EXPECT_EQ(back.chaserAnim, r.chaserAnim);
    EXPECT_TRUE(back.outcome == r.outcome);
    EXPECT_TRUE(same_frames(back, r));
    // Writing the result again must give the same bytes, which also covers any stored field that
    // has no comparison of its own above.
    EXPECT_EQ(replay_bytes(back), bytes);
}

TEST(ReplayFile, DamagedCutAndForeignBytesAreRefusedWithTheirReason) {
    const std::vector<unsigned char> good = replay_bytes(sample_replay());
    // The cases also fix the order of the checks. A bad frame count is reported without mending,
    // so it is looked at before the check value, and so is the length: a count of 51 asks for 488
    // bytes where there are 480. Values inside the start, the outcome and the frames come after
    // the check value, so those cases need mend().
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* reason; // a part of the reason given
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a replay"},
        {"text",
         [](auto& b) {
             b.assign({'h', 'e', 'l', 'l', 'o', '\n', 0, 0});
         },
         "not a replay"},
        {"a level file", [](auto& b) { put_field(b, 0, 2000); }, "not a replay"},
        {"a later format",
         [](auto& b) {
             put_field(b, 1, 2);
             mend(b);
         },
         "format 2"},
        {"cut in the header", [](auto& b) { b.resize(40); }, "cut short"},
        {"cut in the frames", [](auto& b) { b.resize(b.size() - 9); }, "cut short"},
        {"one byte missing", [](auto& b) { b.pop_back(); }, "cut short"},
        {"one byte more", [](auto& b) { b.push_back(0); }, "past its end"},
        {"a flipped bit in a frame", [](auto& b) { b[4 * FIRST_FRAME + 4] ^= 2; }, "damaged"},
        {"a flipped bit in the outcome", [](auto& b) { b[4 * OUTCOME_TIME] ^= 1; }, "damaged"},
        {"a negative frame count", [](auto& b) { put_field(b, FRAME_COUNT, -1); },
         "claims -1 frames"},
        {"a billion frames", [](auto& b) { put_field(b, FRAME_COUNT, 1000000000); },
         "claims 1000000000 frames"},
        {"a frame count one more", [](auto& b) { put_field(b, FRAME_COUNT, 51); }, "cut short"},
        {"a step of NaN",
         [](auto& b) {
             put_float(b, FIRST_FRAME, std::numeric_limits<float>::quiet_NaN());
             mend(b);
         },
         "frame 1 is impossible"},
        {"a step of a second",
         [](auto& b) {
             // Two fields on is the step of the second frame; the reasons count frames from 1.
             put_float(b, FIRST_FRAME + 2, 1.0f);
             mend(b);
         },
         "frame 2 is impossible"},
        {"a negative step",
         [](auto& b) {
             put_float(b, FIRST_FRAME, -0.01f);
             mend(b);
         },
         "frame 1 is impossible"},
        {"an unknown input",
         [](auto& b) {
             // The field after the step holds the frame's input. 16 is a bit that no input uses.
             put_field(b, FIRST_FRAME + 1, 16);
             mend(b);
         },
         "frame 1 is impossible"},
        {"an unknown end",
         [](auto& b) {
             put_field(b, OUTCOME_END, 7);
             mend(b);
         },
         "outcome is impossible"},
        {"an infinite end time",
         [](auto& b) {
             put_float(b, OUTCOME_TIME, std::numeric_limits<float>::infinity());
             mend(b);
         },
         "outcome is impossible"},
        {"level -1",
         [](auto& b) {
             put_field(b, 3, -1);
             mend(b);
         },
         "names level -1"},
        {"a loss time of NaN",
         [](auto& b) {
             put_float(b, 8, std::numeric_limits<float>::quiet_NaN());
             mend(b);
         },
         "start is impossible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so the damage does not add up.
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        Replay out = sample_replay();
        // The sample's own seed is 77, so 999 can survive only if the parser leaves its target
        // alone when it refuses.
        out.seed = 999;
        std::string why;
        EXPECT_FALSE(replay_parse(bytes.data(), bytes.size(), out, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(out.seed, 999u) << "a refused file changed what it was read into";
    }
}

TEST(ReplayFile, AReplayFitsOnlyItsOwnLevelFileAndPlay) {
    Replay r = sample_replay();
    std::string why;
    EXPECT_TRUE(replay_fits(r, r.levelHash, why)) << why;
    EXPECT_FALSE(replay_fits(r, r.levelHash + 1, why));
    EXPECT_NE(why.find("another level02.map"), std::string::npos) << why;
    // The level hash matches again here, so the changed play value is the only thing left to
    // object to.
    r.play ^= 1;
    EXPECT_FALSE(replay_fits(r, r.levelHash, why));
    EXPECT_NE(why.find("plays differently"), std::string::npos) << why;
}

TEST(ReplayFile, FilesAreWrittenWholeAndOnlyRegularFilesAreRead) {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char dir[] = "/tmp/grubbo-replay-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/run.replay";
    const Replay r = sample_replay();
    std::string why;
    ASSERT_TRUE(replay_write(path.c_str(), r, why)) << why;
    Replay back;
    ASSERT_TRUE(replay_read(path.c_str(), back, why)) << why;
    EXPECT_TRUE(same_frames(back, r));

    const std::string fifo = std::string(dir) + "/fifo.replay";
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a reader
    // that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {{"missing", std::string(dir) + "/none.replay", "no such file"},
                 {"a folder", dir, "a folder, not a file"},
                 {"a FIFO nobody writes", fifo, "a FIFO (a named pipe), not a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(replay_read(c.path.c_str(), back, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // rmdir removes only an empty folder, so its contents have to go first.
    unlink(fifo.c_str());
    unlink(path.c_str());
    rmdir(dir);
}

TEST(ReplayFile, LevelFilesAreToldApartByTheirBytes) {
    char path[] = "/tmp/grubbo-level-hash.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abcd", 4), 4);
    uint64_t first = 0, second = 0;
    ASSERT_TRUE(replay_level_hash(path, first));
    // The descriptor still stands after the first four bytes, so this appends and the file becomes
    // "abcde".
    ASSERT_EQ(write(fd, "e", 1), 1);
    ASSERT_TRUE(replay_level_hash(path, second));
    close(fd);
    unlink(path);
    EXPECT_NE(first, second);
    EXPECT_FALSE(replay_level_hash("/nonexistent/level00.map", first));
}

TEST(PlayRandom, ASeedGivesTheSameDrawsEveryTimeAndEveryValueInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    int seen[4] = {};
    for (int i = 0; i < 4000; i++) {
        const int x = a.Draw(4);
        ASSERT_EQ(x, b.Draw(4));
        // Once a difference is found, c is no longer drawn. Until then it keeps pace with a, so
        // draws of the same position are compared.
        differs = differs || x != c.Draw(4);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 4);
        seen[x]++;
    }
    EXPECT_TRUE(differs);
    // About 1000 of the 4000 draws should fall on each value. 800 leaves ample room for chance,
    // and the fixed seed makes the result the same on every run.
    for (int n : seen)
        EXPECT_GT(n, 800); // each of four kinds about a quarter of the time
    // Two calls in direct succession must differ, which a seed taken from a clock in whole seconds
    // would hardly ever manage.
    EXPECT_NE(random_fresh_seed(), random_fresh_seed());
}

} // namespace

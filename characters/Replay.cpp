/*
 * Records how a level starts, turns a recording into bytes and back, and refuses bytes that break
 * the layout. replay_begin copies the start from the global pigs and seeds play_random;
 * replay_setup puts the same values back, so the two must cover the same fields. Going out,
 * replay_write saves what replay_bytes lays down; coming in, replay_read gathers a file for
 * replay_parse, which settles the length before it reads the fields and fills the caller's Replay
 * last. replay_fits is a separate step: parsing accepts a replay of another level or play build.
 */
#include "characters/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/PigTuning.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "world/BinaryIO.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/Random.h"

namespace {

constexpr int32_t MAGIC = 0x50524752; // "RGRP" on disk: a Grubbo replay
constexpr int32_t FORMAT = 1;
// Raised by hand whenever play changes in a way the constants below do not show (the order
// of a step, a rule of the food): replays of an older play are then refused, not misplayed.
constexpr uint32_t PLAY_VERSION = 1;

// Counts the fields from the magic to the frame count. The check value is not among them, hence
// the + 1 in the size sums. A field added to replay_bytes must be added here and in replay_parse
// too.
constexpr size_t HEADER_FIELDS = 19;
constexpr size_t FRAME_FIELDS = 2;
constexpr size_t FIELD = 4;
constexpr int32_t INPUT_LEFT = 1, INPUT_RIGHT = 2, INPUT_JUMP = 4, INPUT_MENU = 8;
constexpr int32_t INPUT_ALL = INPUT_LEFT | INPUT_RIGHT | INPUT_JUMP | INPUT_MENU;
constexpr float MAX_STEP = 0.25f; // s: the frame timer hands out no longer step

// FNV-1a. Passing an earlier result as h continues that hash, as if the pieces had been joined;
// the product wraps modulo 2^32 by design.
uint32_t fnv32(const unsigned char* p, size_t n, uint32_t h = 2166136261u) {
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// Copies the bits instead of converting the value, so a float comes back from the file exactly,
// without a rounding through text.
int32_t float_bits(float v) {
    int32_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

float bits_float(int32_t b) {
    float v;
    memcpy(&v, &b, sizeof v);
    return v;
}

struct Writer {
    std::vector<unsigned char> out;
    void Put(int32_t v) {
        unsigned char b[4];
        le32_put(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void PutFloat(float v) { Put(float_bits(v)); }
};

// Get checks no bounds: replay_parse matches the size against the frame count before it builds a
// Reader.
struct Reader {
    const unsigned char* p;
    size_t left;
    int32_t Get() {
        const int32_t v = le32_get(p);
        p += FIELD;
        left -= FIELD;
        return v;
    }
    float GetFloat() { return bits_float(Get()); }
};

// Left and jump held together give 1 + 4 = 5. replay_parse takes the same bits apart and refuses
// others, so a new input needs a bit in INPUT_ALL as well.
int32_t input_bits(const ReplayFrame& f) {
    return (f.input.left ? INPUT_LEFT : 0) | (f.input.right ? INPUT_RIGHT : 0) |
           (f.input.jump ? INPUT_JUMP : 0) | (f.interrupted ? INPUT_MENU : 0);
}

std::string hex(uint32_t v) {
    char text[12];
    snprintf(text, sizeof text, "%08x", v);
    return text;
}

} // namespace

// Comparing bits also makes 0.0 and -0.0 differ, while a NaN equals another with the same bits.
bool operator==(const ReplayOutcome& a, const ReplayOutcome& b) {
    // Bit for bit: a replay that ends a rounding away has not played the same.
    return a.end == b.end && float_bits(a.time) == float_bits(b.time) &&
           float_bits(a.x) == float_bits(b.x) && float_bits(a.y) == float_bits(b.y) &&
           a.score == b.score && a.eaten == b.eaten;
}

uint32_t replay_play_build() {
    // Every constant of PigTuning.h, and the food's points, which the score shows.
    const float tuning[] = {PIG_RUN_ACCEL,
                            CHASER_RUN_ACCEL,
                            TURN_ACCEL,
                            FRICTION,
                            STOP_SPEED,
                            PIG_SPEED_LIMIT,
                            ICE_TURN,
                            ICE_RUN,
                            ON_GROUND,
                            SINK_BRAKE_RIGHT,
                            SINK_PUSH,
                            BOUNCE,
                            LEFT_BOUND,
                            LEVEL_END_MARGIN,
                            GRAVITY,
                            JUMP_SPEED,
                            PIG_JUMP_REACH,
                            CHASER_CLOCK,
                            CATCH_UP_DISTANCE,
                            CHASER_SPEED_LIMIT,
                            CHASER_JUMP_SPEED,
                            CHASER_JUMP_REACH,
                            CHASER_HOLD_TIME,
                            HOLD_Y,
                            CONTACT,
                            CONTACT_GRACE,
                            LOSS_INTERVAL,
                            float(food_points[0]),
                            float(food_points[1]),
                            float(food_points[2]),
                            float(food_points[3])};
    // The version starts the hash and each constant continues it, so the order of the list counts
    // as well as its values: moving an entry gets existing replays refused just as a changed
    // constant does.
    uint32_t h = fnv32(reinterpret_cast<const unsigned char*>(&PLAY_VERSION), sizeof PLAY_VERSION);
    for (float t : tuning) {
        unsigned char b[4];
        le32_put(b, float_bits(t));
        h = fnv32(b, 4, h);
    }
    return h;
}

// FNV-1a over 64 bits, read in blocks so that the file's size does not matter. hash is left alone
// on failure.
bool replay_level_hash(const char* path, uint64_t& hash) {
    std::string why;
    FILE* f = readfile_fopen(path, why);
    if (!f)
        return false;
    uint64_t h = 14695981039346656037ULL;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n; i++)
            h = (h ^ buf[i]) * 1099511628211ULL;
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool ok = !ferror(f);
    fclose(f);
    if (ok)
        hash = h;
    return ok;
}

// The order of these calls is the file format. replay_parse reads the fields in the same order and
// picks the frame count out by its place, so it must stay the last header field.
std::vector<unsigned char> replay_bytes(const Replay& r) {
    Writer w;
    w.Put(MAGIC);
    w.Put(FORMAT);
    w.Put(int32_t(r.play));
    w.Put(r.level);
    // Low half first: 0x1122334455667788 is written as 0x55667788, then 0x11223344.
    w.Put(int32_t(uint32_t(r.levelHash)));
    w.Put(int32_t(uint32_t(r.levelHash >> 32)));
    w.Put(int32_t(r.seed));
    w.Put(r.startScore);
    w.PutFloat(r.lossTime);
    w.PutFloat(r.pigAnim);
    w.PutFloat(r.chaserAnim);
    w.Put(r.outcome.end);
    w.PutFloat(r.outcome.time);
    w.PutFloat(r.outcome.x);
    w.PutFloat(r.outcome.y);
    w.Put(r.outcome.score);
    w.Put(r.outcome.eaten);
    w.Put(0); // reserved, written as 0
    w.Put(int32_t(r.frames.size()));
    for (const ReplayFrame& f : r.frames) {
        w.PutFloat(f.dt);
        w.Put(input_bits(f));
    }
    // The hash is taken before Put appends it, so it covers everything but itself.
    w.Put(int32_t(fnv32(w.out.data(), w.out.size())));
    return w.out;
}

uint32_t replay_check_value(const unsigned char* bytes, size_t size) {
    return fnv32(bytes, size);
}

// The magic and format are judged before the length, so a file of another format is told so rather
// than called short. The first test guards both reads.
bool replay_parse(const unsigned char* bytes, size_t size, Replay& out, std::string& why) {
    if (size < 2 * FIELD || le32_get(bytes) != MAGIC) {
        why = "it is not a replay";
        return false;
    }
    const int32_t format = le32_get(bytes + FIELD);
    if (format != FORMAT) {
        why = "its format " + std::to_string(format) + " is not one this game reads (" +
              std::to_string(FORMAT) + ")";
        return false;
    }
    if (size < (HEADER_FIELDS + 1) * FIELD) {
        why = "it is cut short";
        return false;
    }
    // Read ahead of the other fields because the expected size depends on it. Its range is checked
    // before the cast to size_t, where a negative count would turn huge.
    const int32_t frames = le32_get(bytes + (HEADER_FIELDS - 1) * FIELD);
    if (frames < 0 || frames > REPLAY_MAX_FRAMES) {
        why = "it claims " + std::to_string(frames) + " frames";
        return false;
    }
    // Three frames make (19 + 2 * 3 + 1) * 4 = 104 bytes. Past the two tests below the size is
    // exact, so neither the check value nor a later Get reads beyond the buffer.
    const size_t expected = (HEADER_FIELDS + FRAME_FIELDS * size_t(frames) + 1) * FIELD;
    if (size < expected) {
        why = "it is cut short";
        return false;
    }
    if (size > expected) {
        why = "it goes on past its end";
        return false;
    }
    if (uint32_t(le32_get(bytes + expected - FIELD)) != fnv32(bytes, expected - FIELD)) {
        why = "it is damaged (its check value does not match)";
        return false;
    }

    Reader in{bytes + 2 * FIELD, size - 2 * FIELD};
    Replay r;
    r.play = uint32_t(in.Get());
    r.level = in.Get();
    // Declarators are initialised left to right, so low gets the first field. Both Get calls
    // inside one expression would have no fixed order.
    const uint32_t low = uint32_t(in.Get()), high = uint32_t(in.Get());
    r.levelHash = uint64_t(high) << 32 | low;
    r.seed = uint32_t(in.Get());
    r.startScore = in.Get();
    r.lossTime = in.GetFloat();
    r.pigAnim = in.GetFloat();
    r.chaserAnim = in.GetFloat();
    r.outcome.end = in.Get();
    r.outcome.time = in.GetFloat();
    r.outcome.x = in.GetFloat();
    r.outcome.y = in.GetFloat();
    r.outcome.score = in.Get();
    r.outcome.eaten = in.Get();
    const int32_t reserved = in.Get();
    in.Get(); // the frame count, checked above

    if (r.level < 0 || r.level > 99) {
        why = "it names level " + std::to_string(r.level);
        return false;
    }
    // Written as a negated range because comparisons with NaN are false: this way NaN is refused
    // too.
    if (!(r.lossTime >= 0 && r.lossTime < 1) || !std::isfinite(r.pigAnim) ||
        !std::isfinite(r.chaserAnim)) {
        why = "its start is impossible";
        return false;
    }
    if (r.outcome.end < REPLAY_UNFINISHED || r.outcome.end > REPLAY_CAUGHT ||
        !(r.outcome.time >= 0) || !std::isfinite(r.outcome.time) || !std::isfinite(r.outcome.x) ||
        !std::isfinite(r.outcome.y) || r.outcome.eaten < 0 || reserved != 0) {
        why = "its outcome is impossible";
        return false;
    }
    r.frames.resize(size_t(frames));
    for (int32_t i = 0; i < frames; i++) {
        ReplayFrame& f = r.frames[size_t(i)];
        f.dt = in.GetFloat();
        const int32_t bits = in.Get();
        // Refuses a NaN step as well, and any bit outside INPUT_ALL, such as 16.
        if (!(f.dt >= 0 && f.dt <= MAX_STEP) || (bits & ~INPUT_ALL)) {
            why = "frame " + std::to_string(i + 1) + " is impossible";
            return false;
        }
        f.input.left = bits & INPUT_LEFT;
        f.input.right = bits & INPUT_RIGHT;
        f.input.jump = bits & INPUT_JUMP;
        f.interrupted = bits & INPUT_MENU;
    }
    // Assigned only once every check has passed, so a refused file leaves out as it was.
    out = std::move(r);
    return true;
}

bool replay_write(const char* path, const Replay& replay, std::string& why) {
    const std::vector<unsigned char> bytes = replay_bytes(replay);
    return safefile_write(path, bytes.data(), bytes.size(), &why);
}

bool replay_read(const char* path, Replay& out, std::string& why) {
    // Never waits: a FIFO or a device named on the command line must not hang the game.
    const int fd = readfile_open(path, why);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = strerror(errno);
        close(fd);
        return false;
    }
    // With 1,000,000 frames this is (19 + 2,000,000 + 1) * 4 = 8,000,080 bytes, the most a file
    // may make the buffer below hold, plus one.
    const size_t largest = (HEADER_FIELDS + FRAME_FIELDS * size_t(REPLAY_MAX_FRAMES) + 1) * FIELD;
    if (st.st_size > off_t(largest)) {
        close(fd);
        why = "it is far too large for a replay";
        return false;
    }
    // The spare byte lets a file that grew after fstat show up as too long, instead of being cut
    // at its old size.
    std::vector<unsigned char> bytes(size_t(st.st_size) + 1);
    size_t got = 0;
    // read may deliver less than asked for, so the loop goes on until the end of the file or a
    // full buffer; a call interrupted by a signal is simply repeated.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    close(fd);
    return replay_parse(bytes.data(), got, out, why);
}

// The same input over other terrain or with other tuning would run differently, so both must
// match. The level is compared first and gives the reason when both differ.
bool replay_fits(const Replay& r, uint64_t levelHash, std::string& why) {
    const std::string name = level_file_name(int(r.level));
    if (r.levelHash != levelHash) {
        why = std::string("it was recorded on another ") + name + " than this game's";
        return false;
    }
    if (r.play != replay_play_build()) {
        why = "it was recorded by a game that plays differently (play build " + hex(r.play) +
              ", this game " + hex(replay_play_build()) + ")";
        return false;
    }
    return true;
}

// An end value other than the two tested reads as left unfinished; snprintf keeps a long text
// within the buffer.
std::string replay_describe(const ReplayOutcome& o) {
    const char* end = o.end == REPLAY_COMPLETE ? "level complete"
                      : o.end == REPLAY_CAUGHT ? "caught"
                                               : "left unfinished";
    char text[200];
    snprintf(text, sizeof text, "%s at %.4f s, x %.2f y %.2f, score %d, food eaten %d", end,
             double(o.time), double(o.x), double(o.y), int(o.score), int(o.eaten));
    return text;
}

void replay_begin(Replay& r, int level, uint64_t levelHash, uint32_t seed) {
    play_random.Seed(seed);
    // Clears the frames and outcome of an earlier recording, so the Replay can be used again.
    r = Replay();
    r.play = replay_play_build();
    r.level = level;
    r.levelHash = levelHash;
    r.seed = seed;
    // These are the values that carry over from one level to the next, so a playback started on
    // its own could not know them.
    r.startScore = player.score;
    r.lossTime = Pig::lossTime;
    r.pigAnim = player.animPos;
    r.chaserAnim = chaser.animPos;
}

// Does not ask whether the replay suits the loaded level; that is for replay_fits.
void replay_setup(const Replay& r) {
    play_random.Seed(r.seed);
    // Set before Restart, so that Restart already finds the recorded score.
    player.score = r.startScore;
    player.Restart();
    chaser.Restart();
    // These follow both Restart calls, so nothing Restart does can replace the recorded values.
    Pig::lossTime = r.lossTime;
    player.animPos = r.pigAnim;
    chaser.animPos = r.chaserAnim;
}

ReplayOutcome replay_outcome_now(int32_t end, float levelTime, int32_t eaten) {
    ReplayOutcome o;
    o.end = end;
    o.time = levelTime;
    o.x = player.x;
    o.y = player.y;
    o.score = player.score;
    o.eaten = eaten;
    return o;
}

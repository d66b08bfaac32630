/*
 * Keeps the best time and best score of each level in a table and in a small file whose records
 * each carry their own check value. Opening merges the file into the table. A finished level reads
 * the file again before adding its run, so records another copy saved meanwhile survive, and the
 * whole table is written back only when something was beaten. The lookups at the end answer from
 * the shared table and touch no file.
 */
#include "screens/Records.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Paths.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "world/BinaryIO.h"

namespace {

constexpr char MAGIC[4] = {'G', 'R', 'E', 'C'};
constexpr int32_t VERSION = 1;
// Magic, version and record count, four bytes each.
constexpr size_t HEADER_BYTES = 12;
constexpr int RECORD_FIELDS = 6; // level, time, its day, score, its day, check
constexpr size_t RECORD_BYTES = 4 * RECORD_FIELDS;
constexpr int MAX_TIME_CS = 100 * 3600 * 100; // 100 hours: beyond it a time is damage
// The largest file worth reading: a record for every level several times over.
constexpr size_t MAX_FILE_BYTES = HEADER_BYTES + 64 * RECORD_BYTES;

// FNV-1a over a record's first five fields, so a flipped bit anywhere in it shows.
int32_t check_value(const unsigned char* fields) {
    // Unsigned, because the multiplication is meant to wrap at 32 bits; signed overflow would be
    // undefined.
    uint32_t h = 2166136261u;
    // Stops before the last four bytes, which hold the check itself; records_encode calls this
    // before they are filled.
    for (size_t i = 0; i < RECORD_BYTES - 4; i++) {
        h ^= fields[i];
        h *= 16777619u;
    }
    return int32_t(h);
}

bool valid_date(int date) {
    // 20240315 splits into 2024, 3 and 15. Only ranges are tested, so 20240231 passes.
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// One record's fields, or false when it fails a check.
bool decode_record(const unsigned char* in, int& levelNo, LevelRecord& out) {
    int32_t v[RECORD_FIELDS];
    for (int i = 0; i < RECORD_FIELDS; i++)
        v[i] = le32_get(in + 4 * i);
    // The level must be proved in range here, since records_decode uses it as an index straight
    // away.
    if (v[5] != check_value(in) || v[0] < 0 || v[0] >= RECORD_LEVELS || v[1] <= 0 ||
        v[1] > MAX_TIME_CS || !valid_date(v[2]) || !valid_date(v[4]))
        return false;
    levelNo = v[0];
    out = {true, v[1], v[2], v[3], v[4]};
    return true;
}

// The better of two records of one level, field by field.
LevelRecord better(const LevelRecord& a, const LevelRecord& b) {
    // When neither is set this gives b, which is just as unset.
    if (!a.set || !b.set)
        return a.set ? a : b;
    LevelRecord r = a;
    // Time and score are chosen separately, so the result may join two runs: 4500 cs with score 10
    // and 4700 cs with score 30 give 4500 cs and 30. On a tie the earlier date stays.
    if (b.timeCs < a.timeCs || (b.timeCs == a.timeCs && b.timeDate < a.timeDate)) {
        r.timeCs = b.timeCs;
        r.timeDate = b.timeDate;
    }
    if (b.score > a.score || (b.score == a.score && b.scoreDate < a.scoreDate)) {
        r.score = b.score;
        r.scoreDate = b.scoreDate;
    }
    return r;
}

enum class FileRead { missing, read, failed };

// The whole file (at most a little more than the largest sound one, which is damage enough).
FileRead read_file(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    const int fd = readfile_open(path.c_str(), reason);
    struct stat st;
    if (fd < 0) // a link to nothing is worth a word, no file at all is not
        return errno == ENOENT && lstat(path.c_str(), &st) != 0 ? FileRead::missing
                                                                : FileRead::failed;
    FileRead result = FileRead::read;
    char buf[512];
    // The limit is 12 + 64 * 24 = 1548 bytes and is tested before each read, so at most 1548 + 512
    // = 2060 bytes are gathered.
    while (bytes.size() <= MAX_FILE_BYTES) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // A signal interrupted the read before it gave anything; it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = strerror(errno);
            result = FileRead::failed;
        }
        if (n <= 0)
            break;
        bytes.append(buf, size_t(n));
    }
    close(fd);
    return result;
}

// Hundredths, rounded to nearest: 61.237 s gives 6124. The result is at least 1, because
// decode_record rejects a time of 0.
int to_cs(float seconds) {
    if (!(seconds >= 0)) // NaN too
        return 1;
    return int(std::clamp(std::lround(double(seconds) * 100.0), 1L, long(MAX_TIME_CS)));
}

} // namespace

// Writes the header, then the set levels in ascending order; unset ones take no space, so the
// count must match the records that follow.
std::string records_encode(const RecordTable& table) {
    std::string out(MAGIC, sizeof MAGIC);
    unsigned char field[4];
    int count = 0;
    for (const LevelRecord& r : table.level)
        count += r.set;
    for (int32_t v : {VERSION, int32_t(count)}) {
        le32_put(field, v);
        out.append(reinterpret_cast<const char*>(field), 4);
    }
    for (int n = 0; n < RECORD_LEVELS; n++) {
        const LevelRecord& r = table.level[n];
        if (!r.set)
            continue;
        unsigned char rec[RECORD_BYTES];
        const int32_t v[RECORD_FIELDS - 1] = {n, r.timeCs, r.timeDate, r.score, r.scoreDate};
        for (int i = 0; i < RECORD_FIELDS - 1; i++)
            le32_put(rec + 4 * i, v[i]);
        le32_put(rec + RECORD_BYTES - 4, check_value(rec));
        out.append(reinterpret_cast<const char*>(rec), RECORD_BYTES);
    }
    return out;
}

RecordTable records_decode(const std::string& bytes, std::string* damage) {
    RecordTable table;
    std::string what;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.empty()) {
        what = "the file is empty";
    } else if (bytes.size() < HEADER_BYTES || memcmp(in, MAGIC, sizeof MAGIC) != 0) {
        what = "it is not a records file";
    } else if (le32_get(in + 4) != VERSION) {
        what = "it is of an unknown version " + std::to_string(le32_get(in + 4));
    } else {
        const int32_t count = le32_get(in + 8);
        // Whole records really there, whatever the count claims: 70 bytes leave 58 after the
        // header, so 2 records and 10 bytes extra.
        const size_t present = (bytes.size() - HEADER_BYTES) / RECORD_BYTES;
        const size_t extra = (bytes.size() - HEADER_BYTES) % RECORD_BYTES;
        // A negative count would turn into a huge size_t; it reads no records and is reported
        // below.
        size_t wanted = count < 0 ? 0 : size_t(count);
        int bad = 0;
        // Bounded by both the count and the bytes present, so a wrong count cannot lead past the
        // end of the data.
        for (size_t i = 0; i < std::min(wanted, present); i++) {
            int n = 0;
            LevelRecord r;
            // A level that appears twice keeps the better of its records; one that fails is
            // counted and the rest are still read.
            if (decode_record(in + HEADER_BYTES + i * RECORD_BYTES, n, r))
                table.level[n] = better(table.level[n], r);
            else
                bad++;
        }
        // With a count of 3 and 2 records present the file is cut short; with a count of 1 it
        // holds too much.
        if (count < 0 || wanted > present || (wanted == present && extra))
            what = "it is cut short or holds a wrong count";
        else if (wanted < present || extra)
            what = "it holds more than its records";
        if (bad) {
            what += (what.empty() ? "" : ", and ") + std::to_string(bad) +
                    (bad == 1 ? " record fails its checks" : " records fail their checks");
        }
    }
    if (damage)
        *damage = what;
    return table;
}

RecordTable records_merge(const RecordTable& a, const RecordTable& b) {
    RecordTable r;
    for (int n = 0; n < RECORD_LEVELS; n++)
        r.level[n] = better(a.level[n], b.level[n]);
    return r;
}

// Both answers are worked out before the record changes. A level's first run is news in both;
// later an equal time or score is not, so the older date stays. A level out of range changes
// nothing and gives no news.
RecordNews records_add_run(RecordTable& table, int level, int timeCs, int score, int date) {
    RecordNews news;
    if (level < 0 || level >= RECORD_LEVELS)
        return news;
    LevelRecord& r = table.level[level];
    news.time = !r.set || timeCs < r.timeCs;
    news.score = !r.set || score > r.score;
    if (news.time) {
        r.timeCs = timeCs;
        r.timeDate = date;
    }
    if (news.score) {
        r.score = score;
        r.scoreDate = date;
    }
    r.set = true;
    return news;
}

// Packs the local date as year * 10000 + month * 100 + day; tm_year counts from 1900 and tm_mon
// from 0. The fallback date still passes valid_date, so a record bearing it can be read back.
int records_today() {
    const time_t now = time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local))
        return 19700101;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string records_date_text(int date) {
    char text[16];
    snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000 % 10000, date / 100 % 100,
             date % 100);
    return text;
}

void Records::Open(const std::string& path) {
    // Set before reading, so later runs are saved here even when there is no file yet.
    file = path;
    safefile_remove_leftovers(path.c_str());
    std::string bytes, damage, reason;
    const FileRead got = read_file(path, bytes, reason);
    if (got == FileRead::failed)
        printf("Could not read the records from %s: %s\n", path.c_str(), reason.c_str());
    if (got != FileRead::read)
        return; // none yet, or none to be had
    table = records_merge(table, records_decode(bytes, &damage));
    if (!damage.empty())
        printf("The records in %s are damaged (%s): what is damaged is left out\n", path.c_str(),
               damage.c_str());
}

// With no file opened the run counts in memory only. A failed save is printed, but the table keeps
// the run and the news is returned all the same.
RecordNews Records::LevelFinished(int level, float seconds, int score, int date) {
    std::string bytes, reason;
    // Merged before the run is judged, so the news is measured against the best of memory and
    // disk.
    if (!file.empty() && read_file(file, bytes, reason) == FileRead::read)
        table = records_merge(table, records_decode(bytes, nullptr));
    const RecordNews news = records_add_run(table, level, to_cs(seconds), score, date);
    if ((!news.time && !news.score) || file.empty())
        return news;
    reason.clear();
    const std::string out = records_encode(table);
    if (!player_dir_ready(reason) || !safefile_write(file.c_str(), out.data(), out.size(), &reason))
        printf("Could not save the records to %s: %s\n", file.c_str(), reason.c_str());
    return news;
}

const LevelRecord& Records::Of(int level) const {
    // Static, so the reference returned for a level out of range stays valid; its record is unset.
    static const LevelRecord none;
    return level >= 0 && level < RECORD_LEVELS ? table.level[level] : none;
}

// Seconds, 4523 giving 45.23, or -1 when the level has no record; a stored time is at least 1, so
// the two cannot be confused.
float records_best_time(int level) {
    const LevelRecord& r = records.Of(level);
    return r.set ? float(r.timeCs) / 100.0f : -1.0f;
}

bool records_best_score(int level, int& score) {
    const LevelRecord& r = records.Of(level);
    // Without a record the caller's score is left as it was.
    if (r.set)
        score = r.score;
    return r.set;
}

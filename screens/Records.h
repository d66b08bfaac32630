// Per-level records: for each of the four levels the best time to its end and the best score of
// a run through it (the score at its end minus the score it started with), each with the day it
// was set. Kept in "grubbo.records" beside the high score, which keeps its own meaning.
//
// The file: "GREC", then little-endian 32-bit fields: version (1), the number of records, and
// per record the level, best time (hundredths of a second, as the HUD clock shows it), its day
// (yyyymmdd), best score, its day and a check value over those five. A record that fails its
// checks is left out, the others stay; no file at all is simply no records.
#pragma once

#include <string>

constexpr const char* RECORDS_FILE = "grubbo.records"; // in the player's folder
constexpr int RECORD_LEVELS = 4;                       // the three areas and the farmhouse

struct LevelRecord {
    bool set = false;  // the level has been finished at least once
    int timeCs = 0;    // best time to the level's end, hundredths of a second
    int timeDate = 0;  // yyyymmdd, local time
    int score = 0;     // best score of a run through the level
    int scoreDate = 0; // yyyymmdd
};

struct RecordTable {
    LevelRecord level[RECORD_LEVELS];
};

// What one finished run did to its level's records.
struct RecordNews {
    bool time = false;  // this run set the best time (also on a level's first finish)
    bool score = false; // this run set the best score
};

// The file's bytes for a table.
std::string records_encode(const RecordTable& table);
// The table in a file's bytes. What is damaged gives no records and is described in damage
// (empty when the whole file was sound).
RecordTable records_decode(const std::string& bytes, std::string* damage);
// Each level's faster time and larger score of the two, with their days; on a tie the earlier
// day stays, as that run set the record first.
RecordTable records_merge(const RecordTable& a, const RecordTable& b);
// Adds a finished run (time in hundredths of a second) to the table.
RecordNews records_add_run(RecordTable& table, int level, int timeCs, int score, int date);
// Today as yyyymmdd in local time; "2026-12-19" for 20261219.
int records_today();
std::string records_date_text(int date);

// The game's records (the global records). Only a finished level changes them; a replay or a
// demo played back must not report its runs here.
class Records {
  public:
    RecordTable table;
    std::string file; // empty until Open: a test or tool linked with the game writes no file

    // Start-up: removes a temporary file that a killed run left beside path, reads the records
    // (one line for a file that cannot be read or is damaged) and saves to path from then on.
    void Open(const std::string& path);
    // A run reached the end of level in seconds with score points of its own: the records on
    // disk (another copy may have set better ones) and this run are merged, and saved when the
    // run set one. A record that cannot be saved is told in one line; it is kept for this run.
    RecordNews LevelFinished(int level, float seconds, int score, int date = records_today());
    const LevelRecord& Of(int level) const; // a level out of range has no record
};

extern Records records;

// Seconds of the level's best time, or -1 when it has none.
float records_best_time(int level);
// The level's best score; false when it has none.
bool records_best_score(int level, int& score);

/*
 * Names the replay files, loads those that still fit the game and stores finished runs. Loading
 * goes through the hash of the current level file, and replays_keep uses that same check to decide
 * whether an older best run still counts.
 */
#include "screens/Replays.h"

#include <sys/stat.h>
#include <cstdio>

#include "platform/Paths.h"
#include "world/Level.h"

std::string replays_best_path(int level) {
    char name[32];
    snprintf(name, sizeof name, "best-level%02d%s", level, REPLAY_EXTENSION);
    return player_file(name);
}

std::string replays_last_path() {
    return player_file((std::string("last") + REPLAY_EXTENSION).c_str());
}

std::string replays_demo_path(int level) {
    char name[32];
    snprintf(name, sizeof name, "demos/level%02d%s", level, REPLAY_EXTENSION);
    return name;
}

bool replays_level_hash(int level, uint64_t& hash) {
    return replay_level_hash(level_file_name(level).c_str(), hash);
}

bool replays_load(const std::string& path, Replay& out, std::string& why) {
    // Read into a local, so out changes only on success.
    Replay r;
    if (!replay_read(path.c_str(), r, why))
        return false;
    // The replay names its level, and the hash is taken from that level's file as it is now, for
    // replay_fits to compare.
    uint64_t hash = 0;
    if (!replays_level_hash(r.level, hash)) {
        why = "its level file level" + std::string(r.level < 10 ? "0" : "") +
              std::to_string(r.level) + ".map cannot be read";
        return false;
    }
    if (!replay_fits(r, hash, why))
        return false;
    out = std::move(r);
    return true;
}

namespace {

void save(const std::string& path, const Replay& run) {
    std::string reason;
    // Nothing is written unless the folder is ready; reason comes from whichever step failed.
    if (!player_dir_ready(reason) || !replay_write(path.c_str(), run, reason))
        printf("Could not save the replay to %s: %s\n", path.c_str(), reason.c_str());
}

} // namespace

void replays_keep(const Replay& run) {
    save(replays_last_path(), run);
    if (run.outcome.end != REPLAY_COMPLETE)
        return;
    const std::string best = replays_best_path(run.level);
    // On a tie the older run stays: 41.5 s does not replace 41.5 s, 41.4 s does. A stored run that
    // no longer loads is replaced whatever its time.
    Replay kept;
    std::string why;
    // The stored run's own time decides, so a best replay and a best time kept elsewhere
    // can never disagree about which run it is.
    if (replays_load(best, kept, why) && kept.outcome.end == REPLAY_COMPLETE &&
        kept.outcome.time <= run.outcome.time)
        return;
    save(best, run);
    printf("Best run of level%02d.map kept: %s\n", int(run.level),
           replay_describe(run.outcome).c_str());
}

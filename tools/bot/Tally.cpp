/*
 * Sums the runs of a level into a LevelTally and judges a list of tallies against the curve. Add
 * only accumulates; the share methods divide when asked, so they can be read between Adds.
 * tally_curve_faults checks those shares, the densest window of catches and rightAlone, which Add
 * leaves for the caller to set, and turns each unmet rule into a line.
 */
#include "Tally.h"

#include <algorithm>
#include <cstdio>

#include "world/Level.h"

namespace {

// A whole of zero gives 0 instead of a division by zero, so a tally without attempts or play time
// still has shares.
float share(float part, float whole) {
    return whole > 0 ? part / whole : 0;
}

std::string percent(float s) {
    char text[32];
    snprintf(text, sizeof text, "%.0f %%", double(s) * 100);
    return text;
}

} // namespace

void LevelTally::Add(const BotRun& r) {
    attempts++;
    jumps += r.jumps;
    touches += r.touches;
    // Adds 1 for a run with any touch: a run of 3 touches adds 3 to touches but 1 here.
    touched += r.touches > 0;
    playTime += r.time;
    chaserInView += r.chaserInView;
    // A run stopped by its time limit sets neither flag, so reached and caught together may fall
    // short of attempts.
    if (r.finished) {
        reached++;
        reachedTime += r.time;
    }
    if (r.caught) {
        caught++;
        catches.push_back(r.x);
    }
}

float LevelTally::FinishedShare() const {
    return share(float(reached), float(attempts));
}
float LevelTally::OnScreenShare() const {
    return share(chaserInView, playTime);
}
float LevelTally::TouchedShare() const {
    return share(float(touched), float(attempts));
}
float LevelTally::TouchesPerRun() const {
    return share(float(touches), float(attempts));
}

std::vector<int> tally_histogram(const std::vector<float>& catches, int stretch, int length) {
    // Rounds up, so a last part-stretch gets its own count: 4500 px in stretches of 2000 give 6499
    // / 2000 = 3. Even length 0 gets one count, which the clamp below needs.
    std::vector<int> counts(size_t(std::max(1, (length + stretch - 1) / stretch)), 0);
    for (float x : catches) {
        const int i = std::clamp(int(x) / stretch, 0, int(counts.size()) - 1);
        counts[size_t(i)]++;
    }
    return counts;
}

int tally_densest(const std::vector<float>& catches, int stretch, float* from) {
    std::vector<float> xs = catches;
    std::sort(xs.begin(), xs.end());
    int most = 0;
    *from = 0;
    // The densest window starts at a catch: count the catches within reach of each one.
    for (size_t i = 0, j = 0; i < xs.size(); i++) {
        // j never moves back, because the sorted starts only grow. A catch exactly stretch px on
        // is outside: of 100, 1500, 2099 and 2100 with stretch 2000, the window from 100 holds 3.
        while (j < xs.size() && xs[j] < xs[i] + float(stretch))
            j++;
        // Strictly more, so the earliest of equally dense windows is kept.
        if (int(j - i) > most) {
            most = int(j - i);
            *from = xs[i];
        }
    }
    return most;
}

std::vector<std::string> tally_curve_faults(const std::vector<LevelTally>& levels, int lastLevel,
                                            const CurveRules& rules) {
    std::vector<std::string> faults;
    const LevelTally* before = nullptr;
    for (const LevelTally& t : levels) {
        const std::string name = level_file_name(t.level);
        if (t.level == 0) {
            if (t.FinishedShare() < rules.firstFinished)
                faults.push_back(name + " is finished in " + percent(t.FinishedShare()) +
                                 " of the attempts, under " + percent(rules.firstFinished));
            if (t.OnScreenShare() < rules.firstOnScreen)
                faults.push_back(name + " shows the chaser " + percent(t.OnScreenShare()) +
                                 " of the time, under " + percent(rules.firstOnScreen));
            if (!(t.TouchedShare() > rules.firstTouched))
                faults.push_back(name + ": the chaser touches the pig in " +
                                 percent(t.TouchedShare()) + " of the attempts, not over " +
                                 percent(rules.firstTouched));
        }
        if (t.level == lastLevel && t.FinishedShare() < rules.lastFinished)
            faults.push_back(name + " is finished in " + percent(t.FinishedShare()) +
                             " of the attempts, under " + percent(rules.lastFinished));
        if (!t.rightAlone.caught)
            faults.push_back(name + " lets a pig that holds right alone through");
        float from;
        const int densest = tally_densest(t.catches, CATCH_STRETCH, &from);
        // With 6 catches the limit is 2, so 3 in one window are a fault.
        if (int(t.catches.size()) >= rules.fewestCatches &&
            float(densest) > rules.densest * float(t.catches.size()))
            faults.push_back(name + ": " + std::to_string(densest) + " of its " +
                             std::to_string(t.catches.size()) + " catches fall within " +
                             std::to_string(CATCH_STRETCH) + " px of x " +
                             std::to_string(int(from)));
        // Compares neighbouring level numbers only: tallies of levels 0 and 2 alone are not
        // compared. An equal share is a fault in both tests.
        if (before && before->level + 1 == t.level) {
            if (!(t.FinishedShare() < before->FinishedShare()))
                faults.push_back(name + " is finished as often as " +
                                 level_file_name(before->level) + " or more (" +
                                 percent(t.FinishedShare()) + " against " +
                                 percent(before->FinishedShare()) + ")");
            if (!(t.OnScreenShare() > before->OnScreenShare()))
                faults.push_back(name + " shows the chaser no more than " +
                                 level_file_name(before->level) + " (" +
                                 percent(t.OnScreenShare()) + " against " +
                                 percent(before->OnScreenShare()) + ")");
        }
        before = &t;
    }
    return faults;
}

/*
 * Closes a completed run: hands its figures to the records, then holds them on screen until the
 * pause runs out or Escape opens the menu. LevelFinished must come first, since it fills the
 * members Draw reads and switches to this screen. Draw rebuilds the text each frame through
 * end_of_level_lines, which itself draws nothing.
 */
#include "screens/EndOfLevel.h"

#include <cstdio>

#include "render/DisplaySetup.h"
#include "render/Text.h"
#include "screens/Game.h"
#include "screens/Menu.h"

constexpr float PAUSE_SECONDS = 4.0f;

EndOfLevelLines end_of_level_lines(float seconds, int score, const LevelRecord& best,
                                   const RecordNews& news) {
    // Without a stored record the two best lines stay empty, and Draw prints empty strings in
    // their places.
    EndOfLevelLines lines;
    lines.time = "Time " + hud_time(seconds);
    lines.score = "Score " + std::to_string(score);
    if (best.set) {
        // The record counts hundredths of a second, so 7525 becomes 75.25 s and reads "1:15.25".
        lines.bestTime = "Best " + hud_time(float(best.timeCs) / 100.0f) + "  " +
                         records_date_text(best.timeDate);
        lines.bestScore =
            "Best " + std::to_string(best.score) + "  " + records_date_text(best.scoreDate);
    }
    if (news.time && news.score)
        lines.news = "A new best time and score!";
    else if (news.time)
        lines.news = "A new best time!";
    else if (news.score)
        lines.news = "A new best score!";
    return lines;
}

void EndOfLevel::LevelFinished(int levelNo, float seconds, int score) {
    level = levelNo;
    runTime = seconds;
    runScore = score;
    // Kept in a member because Draw fetches the best figures again each frame, but not what this
    // run set.
    news = records.LevelFinished(levelNo, seconds, score);
    const LevelRecord& best = records.Of(levelNo);
    printf("Level %d finished in %s with %d points (best %s and %d points)%s%s\n", levelNo,
           hud_time(seconds).c_str(), score, hud_time(float(best.timeCs) / 100.0f).c_str(),
           best.score, news.time ? ", a new best time" : "",
           news.score ? ", a new best score" : "");
    screen_switch(&endoflevel);
}

void EndOfLevel::Enter() {
    elapsed = 0;
}

bool EndOfLevel::Update(float dt) {
    elapsed += dt;
    if (screen_keys_contain(keys, KEY_ESC)) {
        menu_interrupt(&endoflevel); // "Resume Game" shows the rest of the pause
        return true;
    }
    // True is right even when the next level fails to load, since NextLevel has then already gone
    // to the menu.
    if (elapsed > PAUSE_SECONDS) {
        game.NextLevel();
        return true;
    }
    return false;
}

// The run's figures end a little left of the middle and the level's best ones start a little
// right of it, so each column stands still whatever the numbers.
void EndOfLevel::Draw(BITMAP* bmp) {
    game.Draw(bmp);
    const int cx = SCREEN_W / 2, cy = SCREEN_H / 2;
    const EndOfLevelLines lines = end_of_level_lines(runTime, runScore, records.Of(level), news);
    for (const bool halos : {true, false}) {
        text_halo_pass(halos); // the halos of every line first, then the lines
        // Set in both passes, because the halo pass leaves its own colour current and the text
        // would take it.
        text_color(0, 0, 0);
        text_print(fTitle, cx, cy, 1, "Level Complete!");
        text_print_right(fDialog, cx - 16, cy + 50, "%s", lines.time.c_str());
        text_print(fDialog, cx + 16, cy + 50, 0, "%s", lines.bestTime.c_str());
        text_print_right(fDialog, cx - 16, cy + 74, "%s", lines.score.c_str());
        text_print(fDialog, cx + 16, cy + 74, 0, "%s", lines.bestScore.c_str());
        if (!lines.news.empty())
            text_print(fDialog, cx, cy + 104, 1, "%s", lines.news.c_str());
    }
}

#include "screens/Cutscene.h"

#include <alleggl.h>
#include <algorithm>
#include <cstdio>

#include "characters/Pig.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Records.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"
#include "platform/MediaIndex.h"

namespace {

const char* const area_entries[AREA_COUNT] = {
    "Hitting the hen house", "Passing through the horse pastures", "Orbiting the apple orchard"};
const char* const area_replies[AREA_COUNT] = {"Oh, no!  Not the hen house!",
                                              "Oh, no!  Not the horse pasture!",
                                              "Oh, no!  Not the apple orchard!"};
const char* const retry_entries[2] = {"Yes, please", "No, thank you"};

const std::vector<int> no_keys;

constexpr int PANEL_MARGIN = 56;  // px from the screen's side: the choice's marker stands at 70
constexpr int PANEL_PADDING = 20; // px beside the longest line

// The end of the ending: keep the best score (on disk at once), and leave a fresh game behind.
void finish_story() {
    if (menu.highscore < player.score) {
        menu.highscore = player.score;
        menu.SaveHighscore();
    }
    game.NewGame();
    player.Restart();
    player.score = 0;
    player.levelStartScore = 0;
}

} // namespace

bool Cutscene::Update(float) {
    const bool beforeOpening = justOpened;
    justOpened = false;
    const std::vector<int>& codes = keys && !beforeOpening ? *keys : no_keys;
    if (scene == 0 && line == AREA_CHOICE_LINE)
        return UpdateAreaChoice(codes);
    if (scene == GAME_OVER_SCENE && line == RETRY_CHOICE_LINE)
        return UpdateRetryChoice(codes);
    return UpdateLine(codes);
}

bool Cutscene::UpdateAreaChoice(const std::vector<int>& codes) {
    for (int code : codes) {
        if (code == KEY_UP) {
            selection = std::max(selection - 1, 0);
        } else if (code == KEY_DOWN) {
            selection = std::min(selection + 1, AREA_COUNT - 1);
        } else if (code == KEY_ESC) {
            menu_interrupt(&cutscene);
            return true;
        } else if (code == KEY_ENTER && line == AREA_CHOICE_LINE) {
            // Only one choice per frame: a second Enter must not skip the reply line.
            const int area = std::clamp(selection, 0, AREA_COUNT - 1);
            game.currentLevel = area;
            if (!game.Restart()) {
                // Nothing to play: back to the menu, whose "Resume Game" asks again.
                menu_interrupt(&cutscene);
                return true;
            }
            dialogue[0][AREA_REPLY_LINE].text = area_replies[area];
            line += 1;
            resumeScreen = &game;
        }
    }
    return false;
}

bool Cutscene::UpdateRetryChoice(const std::vector<int>& codes) {
    selection = std::clamp(selection, 0, 1);
    for (int code : codes) {
        if (code == KEY_UP) {
            selection = selection == 0 ? 1 : selection - 1;
        } else if (code == KEY_DOWN) {
            selection = selection == 1 ? 0 : selection + 1;
        } else if (code == KEY_ESC) {
            menu_interrupt(&cutscene);
            return true;
        } else if (code == KEY_ENTER && selection == 0) {
            player.score = player.levelStartScore;
            if (!game.Restart()) {
                menu_interrupt(&cutscene); // "Resume Game" asks again
                return true;
            }
            resumeScreen = &game;
            line = 0;
            scene = savedScene;
            screen_switch(&game);
            return true;
        } else if (code == KEY_ENTER) {
            // Giving up abandons the whole game, areas done included.
            game.NewGame();
            scene = 0;
            line = 0;
            menu_after_game();
            return true;
        }
    }
    return false;
}

bool Cutscene::UpdateLine(const std::vector<int>& codes) {
    // F12 is the frame loop's screenshot key: taking a picture of a line must not skip it.
    if (std::any_of(codes.begin(), codes.end(), [](int code) { return code != KEY_F12; }))
        line += 1;
    if (screen_keys_contain(&codes, KEY_ESC)) {
        line -= 1; // shown again on return
        menu_interrupt(&cutscene);
        return true;
    }
    if (line >= SCRIPT_LINES || dialogue[scene][line].speaker == -1) {
        screen_switch(&game);
        line = 0;
        scene += 1;
        if (scene >= GAME_OVER_SCENE) {
            finish_story();
            scene = 0;
            menu_after_game();
        }
        return true;
    }
    return false;
}

void Cutscene::StartOpening() {
    scene = 0;
    line = 0;
    selection = 0; // every new game's area choice opens on the first area

    screen_switch(&cutscene);
}

void Cutscene::GameOver() {
    puts("Game over: the henchpig caught the pig with no food left.");
    savedScene = scene;
    scene = GAME_OVER_SCENE;
    line = 0;
    // The area choice shares the marker: after the second area, Enter must not give up.
    selection = 0;
    justOpened = true;
    screen_switch(&cutscene);
}

bool Cutscene::PictureKey(std::string& key) const {
    if (scene == GAME_OVER_SCENE)
        return false;
    const ScriptLine& record = dialogue[scene][std::clamp(line, 0, SCRIPT_LINES - 1)];
    key = std::to_string(scene) + ' ' + std::to_string(line) + ' ' + std::to_string(selection) +
          ' ' + std::to_string(record.speaker) + '\n' + (record.text ? record.text : "");
    if (scene == 0 && line == AREA_CHOICE_LINE)
        for (int i = 0; i < AREA_COUNT; i++)
            key += '\n' + std::to_string(records_best_time(i));
    return true;
}

void Cutscene::Draw(BITMAP* target) {
    static const char* const name[3] = {"Farmer Ted", "Grubbo the Hog", "Narvell"};
    static const int pic[3] = {media::TED, media::GRUBBO, media::NARVELL};
    const int cx = SCREEN_W / 2;
    const int cy = SCREEN_H / 2;
    const ScriptLine& record = dialogue[scene][std::clamp(line, 0, SCRIPT_LINES - 1)];
    if (record.speaker < 0 || record.speaker > 2)
        return;

    glEnable(GL_TEXTURE_2D);
    if (scene == GAME_OVER_SCENE) {
        // Over the frozen game the lines stand on a panel of their own, not on the landmarks.
        game.Draw(target);
        DrawPanel();
    }
    text_color(0, 0, 0);
    text_print(fDialog, cx, cy - 120, 1, "%s", name[record.speaker]);
    if (BITMAP* portrait = datafile_bitmap(pic[record.speaker]))
        gl_draw_sprite(target, portrait, cx - 32, cy - 80);
    gl_rect(target, cx - 33, cy - 81, cx + 32, cy - 16, 0);
    text_color(0, 0, 0);
    text_print(fDialog, cx, cy + 12, 1, "%s", record.text);

    const char* const* entries = nullptr;
    int count = 0;
    if (scene == 0 && line == AREA_CHOICE_LINE) {
        entries = area_entries;
        count = AREA_COUNT;
    } else if (scene == GAME_OVER_SCENE && line == RETRY_CHOICE_LINE) {
        entries = retry_entries;
        count = 2;
    }
    if (!entries)
        return;
    text_print(fDialog, 70, cy + 43 + 20 * selection, 0, "-->");
    for (int i = 0; i < count; i++)
        text_print(fMenu, 100, cy + 50 + 20 * i, 0, "%s", entries[i]);
    if (entries == area_entries)
        DrawAreaBests();
}

// Beside each area, its best time where it has one, in a column after the longest entry.
void Cutscene::DrawAreaBests() {
    int widest = 0;
    for (const char* entry : area_entries)
        widest = std::max(widest, text_width(fMenu, entry));
    const int x = 100 + widest + 24;
    for (int i = 0; i < AREA_COUNT; i++) {
        const float best = records_best_time(i);
        if (best >= 0)
            text_print(fMenu, x, SCREEN_H / 2 + 50 + 20 * i, 0, "best %s", hud_time(best).c_str());
    }
}

// Wide enough for the longest line of the script and the choice's marker, tall enough for the
// name, the portrait, the line and the choice, the same for every line so it stands still.
void Cutscene::DrawPanel() {
    const int cx = SCREEN_W / 2, cy = SCREEN_H / 2;
    int widest = 0;
    for (const ScriptLine& l : dialogue[GAME_OVER_SCENE]) {
        if (l.speaker < 0)
            break;
        widest = std::max(widest, text_width(fDialog, l.text));
    }
    const int x0 = std::min(PANEL_MARGIN, cx - widest / 2 - PANEL_PADDING);
    const int x1 = SCREEN_W - x0;
    const int y0 = cy - 132, y1 = cy + 100;
    glDisable(GL_TEXTURE_2D);
    glColor4ub(255, 248, 231, 190);
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
    glColor4ub(59, 36, 20, 200);
    glBegin(GL_LINE_LOOP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
    glColor4ub(0, 0, 0, 255);
}

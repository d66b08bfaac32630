#include "screens/Cutscene.h"

#include <alleggl.h>
#include <algorithm>
#include <cstdio>

#include "characters/Pig.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "screens/Game.h"
#include "screens/Menu.h"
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

void Cutscene::Draw(BITMAP* target) {
    static const char* const name[3] = {"Farmer Ted", "Grubbo the Hog", "Narvell"};
    static const int pic[3] = {media::TED, media::GRUBBO, media::NARVELL};
    const int cx = SCREEN_W / 2;
    const int cy = SCREEN_H / 2;
    const ScriptLine& record = dialogue[scene][std::clamp(line, 0, SCRIPT_LINES - 1)];
    if (record.speaker < 0 || record.speaker > 2)
        return;

    glEnable(GL_TEXTURE_2D);
    if (scene == GAME_OVER_SCENE)
        game.Draw(target);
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
}

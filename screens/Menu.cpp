#include "screens/Menu.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>

#include "platform/Browser.h"
#include "platform/Display.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "render/DisplaySetup.h"
#include "render/GlyphBatch.h"
#include "render/Text.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/ReplayScreen.h"

namespace {

const char* const shape_labels[3] = {"Switch to widescreen mode", "Switch to tallscreen mode",
                                     "Switch to standard mode"};
const char* const credits_line = "Grubbo the Hog - fonts and sounds credited in README";
const char* const marker = "-->                                                                <--";

// Volumes as last read back from Allegro (0 to 255). Every update reads them before it handles
// its keys, so a Left or Right buffered while the window opened steps from the volumes really
// set at start-up, not from 0.
int mv = 0, sv = 0;

} // namespace

void menu_interrupt(GameScreen* here) {
    resumeScreen = here;
    menu.gameWaiting = true;
    screen_switch(&menu);
}

void menu_after_game() {
    resumeScreen = &cutscene;
    menu.gameWaiting = false;
    screen_switch(&menu);
}

const char* monitor_kind(float ratio) {
    const float standard = float(4.0 / 3.0);
    if (ratio > standard)
        return "Widescreen";
    if (ratio < standard)
        return "Tallscreen";
    return "Standard";
}

Menu::Menu()
    : items{"New Game",           "Resume Game",        "Fullscreen Mode",    shape_labels[0],
            "Music Volume: 100%", "Sound Volume: 100%", "Launch QVL Website", "Exit"} {}

void Menu::Enter() {
    // The Enter a player presses to go back must not throw the game away.
    selection = gameWaiting ? MENU_RESUME : MENU_NEW_GAME;
}

void Menu::OpenHighscore(const std::string& path) {
    highscoreFile = path;
    highscore_remove_leftovers(path.c_str());
    highscore = highscore_read(path.c_str());
    printf("High score %d (%s)\n", highscore, path.c_str());
}

bool Menu::SaveHighscore() {
    if (highscoreFile.empty())
        return false;
    const char* path = highscoreFile.c_str();
    // Another copy of the game may have saved a better score since this one read the file.
    struct stat st;
    const bool exact = stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 4;
    const int on_disk = highscore_read(path);
    const bool raised = highscore > on_disk;
    highscore = std::max(highscore, on_disk);
    if (exact && !raised)
        return true;
    std::string reason;
    if (player_dir_ready(reason) && highscore_write(path, highscore, &reason))
        return true;
    // Only a score that would be lost is worth a word; the menu keeps showing it either way.
    if (raised)
        printf("Could not save the high score to %s: %s\n", path, reason.c_str());
    return !raised;
}

bool Menu::Update(float dt) {
    bool result = false;
    // At very high frame rates dt * 500 truncates to 0; a press must still move the volume.
    const int step = std::max(1, int(dt * 500));
    get_volume(&sv, &mv);
    bool volumeKey = false;
    if (keys) {
        for (int code : *keys) {
            switch (code) {
            case KEY_ESC:
                selection = MENU_ITEM_COUNT - 1;
                break;
            case KEY_ENTER:
                ProcessOptions(selection);
                result = true;
                break;
            case KEY_LEFT:
            case KEY_RIGHT: {
                const int delta = code == KEY_LEFT ? -step : step;
                if (selection == MENU_MUSIC)
                    mv = std::clamp(mv + delta, 0, 255);
                if (selection == MENU_SOUND)
                    sv = std::clamp(sv + delta, 0, 255);
                set_volume(sv, mv);
                volumeKey = true;
                break;
            }
            case KEY_UP:
                selection = std::max(selection - 1, 0);
                break;
            case KEY_DOWN:
                selection = std::min(selection + 1, MENU_ITEM_COUNT - 1);
                break;
            default:
                break;
            }
        }
    }
    get_volume(&sv, &mv);
    // Without sound Allegro reports -1: nothing to keep then.
    if (volumeKey && mv >= 0 && sv >= 0 &&
        (mv != settings.musicVolume || sv != settings.soundVolume)) {
        settings.musicVolume = mv;
        settings.soundVolume = sv;
        settings_changed();
    }
    char label[80];
    snprintf(label, sizeof label, "Music Volume: %0.0f%%", mv / 255.0 * 100.0);
    items[MENU_MUSIC] = label;
    snprintf(label, sizeof label, "Sound Volume: %0.0f%%", sv / 255.0 * 100.0);
    items[MENU_SOUND] = label;
    items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
    items[MENU_SHAPE] = shape_labels[std::clamp(screenmode, 0, 2)];
    // Left alone long enough, the title plays a demo.
    if (!result && attract_update(dt, attract_input(keys)))
        return true;
    return result;
}

void Menu::ProcessOptions(int item) {
    switch (item) {
    case MENU_NEW_GAME:
        cutscene.StartOpening();
        resumeScreen = &cutscene;
        game.NewGame();
        break;
    case MENU_RESUME:
        screen_resume(resumeScreen);
        break;
    case MENU_DISPLAY:
        display_fullscreen = menu_setup_screen(!display_fullscreen);
        items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
        // What opened is kept: a full screen the display refuses is not asked for next time.
        settings.fullscreen = display_fullscreen;
        settings_changed();
        break;
    case MENU_SHAPE:
        screenmode = screenmode >= 2 ? 0 : screenmode + 1;
        apply_screen_shape(screenmode);
        items[MENU_SHAPE] = shape_labels[screenmode];
        // The new shape's full-screen size may be refused, leaving a window: keep what opened.
        display_fullscreen = menu_setup_screen(display_fullscreen);
        items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
        settings.shape = screenmode;
        settings_changed();
        break;
    case MENU_WEBSITE:
        browser_open(band_website);
        break;
    case MENU_EXIT:
        done = true;
        break;
    default:
        break;
    }
}

bool Menu::PictureKey(std::string& key) const {
    key = std::to_string(selection) + ' ' + std::to_string(highscore) + ' ' +
          monitor_kind(desktop_ratio);
    for (const std::string& item : items)
        key += '\n' + item;
    return true;
}

void Menu::Draw(BITMAP*) {
    const int top = SCREEN_H / 4;
    const int middle = SCREEN_W / 2;
    {
        // Drawn together, a draw for each font; the high score, below every item, comes before
        // the marker so that it joins the items in theirs.
        const GlyphBatchHold together;
        text_color(0, 0, 0);
        text_print(fTitle, middle, 100, 1, "Grubbo the Hog");
        for (int i = 0; i < int(items.size()); i++)
            text_print(fMenu, middle, top + 20 * i, 1, "%s", items[i].c_str());
        text_print(fMenu, middle, 3 * SCREEN_H / 4, 1, "High Score: %d", highscore);
        text_print(fDialog, middle, top + 20 * selection - 6, 1, "%s", marker);
    }

    text_color(255, 255, 0);
    text_builtin_print(0, SCREEN_H - 8, credits_line);
    char monitor[48];
    snprintf(monitor, sizeof monitor, "%s monitor detected", monitor_kind(desktop_ratio));
    text_builtin_print_right(SCREEN_W, SCREEN_H - 8, monitor);
}

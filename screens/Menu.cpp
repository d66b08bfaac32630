#include "screens/Menu.h"

#include <alleggl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/fudgefont.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "shell/Display.h"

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

int highscore_read(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char bytes[4] = {0, 0, 0, 0};
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    uint32_t value = 0;
    for (size_t i = 0; i < got; i++)
        value |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(value);
}

bool highscore_write(const char* path, int score) {
    // The new file is written beside the old one and renamed over it, so a crash or a full
    // disk leaves either the old score or the new one, never a truncated file.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const uint32_t value = uint32_t(score);
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    bool ok = write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    ok = fchmod(fd, 0644) == 0 && ok;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), path) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

void open_web_page(const char* url) {
    // Double fork: the browser launcher is adopted by init, so no zombie is left behind.
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        if (fork() == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0)
                dup2(null, STDIN_FILENO);
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    waitpid(child, nullptr, 0);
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
            "Music Volume: 100%", "Sound Volume: 100%", "Launch QVL Website", "Exit"} {
    highscore = highscore_read(HIGHSCORE_FILE);
}

Menu::~Menu() {
    highscore_write(HIGHSCORE_FILE, highscore);
}

bool Menu::Update(float dt) {
    bool result = false;
    // At very high frame rates dt * 500 truncates to 0; a press must still move the volume.
    const int step = std::max(1, int(dt * 500));
    get_volume(&sv, &mv);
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
    char label[80];
    snprintf(label, sizeof label, "Music Volume: %0.0f%%", mv / 255.0 * 100.0);
    items[MENU_MUSIC] = label;
    snprintf(label, sizeof label, "Sound Volume: %0.0f%%", sv / 255.0 * 100.0);
    items[MENU_SOUND] = label;
    items[MENU_DISPLAY] = fullscreen ? "Windowed Mode" : "Fullscreen Mode";
    return result;
}

void Menu::ProcessOptions(int item) {
    switch (item) {
    case MENU_NEW_GAME:
        cutscene.scene = 0;
        cutscene.line = 0;
        switch_to(&cutscene);
        resumeItem = 1;
        game.NewGame();
        break;
    case MENU_RESUME: {
        GameComponent* const screens[3] = {&game, &cutscene, &endoflevel};
        toProcess.clear();
        if (resumeItem >= 0 && resumeItem < 3)
            toProcess.push_back(screens[resumeItem]);
        break;
    }
    case MENU_DISPLAY:
        fullscreen = menu_setup_screen(fullscreen == 0 ? 1 : 0);
        items[MENU_DISPLAY] = fullscreen ? "Windowed Mode" : "Fullscreen Mode";
        break;
    case MENU_SHAPE:
        screenmode = screenmode >= 2 ? 0 : screenmode + 1;
        apply_screen_shape(screenmode);
        items[MENU_SHAPE] = shape_labels[screenmode];
        // The new shape's full-screen size may be refused, leaving a window: keep what opened.
        fullscreen = menu_setup_screen(fullscreen);
        items[MENU_DISPLAY] = fullscreen ? "Windowed Mode" : "Fullscreen Mode";
        break;
    case MENU_WEBSITE:
        open_web_page(band_website);
        break;
    case MENU_EXIT:
        done = true;
        break;
    default:
        break;
    }
}

void Menu::Draw(BITMAP*) {
    const int top = SCREEN_H / 4;
    const int middle = SCREEN_W / 2;
    my_color(0, 0, 0);
    my_print(fTitle, middle, 100, 1, "Grubbo the Hog");
    for (int i = 0; i < int(items.size()); i++)
        my_print(fMenu, middle, top + 20 * i, 1, "%s", items[i].c_str());
    my_print(fDialog, middle, top + 20 * selection - 6, 1, "%s", marker);
    my_print(fMenu, middle, 3 * SCREEN_H / 4, 1, "High Score: %d", highscore);

    my_color(255, 255, 0);
    builtin_print(0, SCREEN_H - 8, credits_line);
    char monitor[48];
    snprintf(monitor, sizeof monitor, "%s monitor detected", monitor_kind(desktop_ratio));
    builtin_print_right(SCREEN_W, SCREEN_H - 8, monitor);
}

#include "screens/Menu.h"

#include <alleggl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "render/GlyphBatch.h"
#include "render/Text.h"
#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "platform/Display.h"
#include "render/DisplaySetup.h"
#include "platform/Paths.h"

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

namespace {

bool write_all(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// For a folder the player cannot create files in but whose score file they may write.
bool write_in_place(const char* path, const unsigned char (&bytes)[4]) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd, 0, SEEK_SET) == 0 &&
              write_all(fd, bytes, sizeof bytes) && ftruncate(fd, sizeof bytes) == 0 &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

std::string errno_text(int code) {
    return code ? strerror(code) : "the file could not be written";
}

// Beside "grubbo.hi", mkstemp makes "grubbo.hi.tmp-" and six letters or digits: a name no player
// gives a copy of their own.
constexpr const char* TEMP_SUFFIX = ".tmp-";
constexpr size_t TEMP_SUFFIX_LENGTH = 5;

bool is_temporary_of(const std::string& name, const std::string& base) {
    const size_t prefix = base.size() + TEMP_SUFFIX_LENGTH;
    if (name.size() != prefix + 6 || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), TEMP_SUFFIX_LENGTH, TEMP_SUFFIX) != 0)
        return false;
    return std::all_of(name.begin() + long(prefix), name.end(),
                       [](char c) { return isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

bool highscore_write(const char* path, int score, std::string* reason) {
    const uint32_t value = uint32_t(score);
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    // The new file is written beside the old one and renamed over it, so a crash or a full
    // disk leaves either the old score or the new one, never a truncated file.
    int error = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
        std::string temp = std::string(path) + TEMP_SUFFIX + "XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            error = errno;
            if (write_in_place(path, bytes))
                return true;
            break;
        }
        struct stat old;
        const mode_t mode =
            stat(path, &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644;
        bool ok = write_all(fd, bytes, sizeof bytes);
        ok = ok && fchmod(fd, mode) == 0;
        ok = ok && fsync(fd) == 0;
        error = ok ? 0 : errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && rename(temp.c_str(), path) == 0)
            return true;
        if (ok)
            error = errno;
        unlink(temp.c_str());
        // ENOENT: another copy, starting up, took the file for a leftover of a killed run.
        if (!ok || error != ENOENT)
            break;
    }
    if (reason)
        *reason = errno_text(error);
    return false;
}

void highscore_remove_leftovers(const char* path) {
    const std::string full = path;
    const size_t slash = full.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : full.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    DIR* folder = opendir(dir.c_str());
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (!is_temporary_of(entry->d_name, base))
            continue;
        const std::string leftover = dir + (dir == "." ? "/" : "") + entry->d_name;
        struct stat st;
        if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(leftover.c_str());
    }
    closedir(folder);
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
            "Music Volume: 100%", "Sound Volume: 100%", "Launch QVL Website", "Exit"} {}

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
    items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
    return result;
}

void Menu::ProcessOptions(int item) {
    switch (item) {
    case MENU_NEW_GAME:
        cutscene.scene = 0;
        cutscene.line = 0;
        screen_switch(&cutscene);
        resumeItem = 1;
        game.NewGame();
        break;
    case MENU_RESUME: {
        GameScreen* const screens[3] = {&game, &cutscene, &endoflevel};
        activeScreens.clear();
        if (resumeItem >= 0 && resumeItem < 3)
            activeScreens.push_back(screens[resumeItem]);
        break;
    }
    case MENU_DISPLAY:
        display_fullscreen = menu_setup_screen(!display_fullscreen);
        items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
        break;
    case MENU_SHAPE:
        screenmode = screenmode >= 2 ? 0 : screenmode + 1;
        apply_screen_shape(screenmode);
        items[MENU_SHAPE] = shape_labels[screenmode];
        // The new shape's full-screen size may be refused, leaving a window: keep what opened.
        display_fullscreen = menu_setup_screen(display_fullscreen);
        items[MENU_DISPLAY] = display_fullscreen ? "Windowed Mode" : "Fullscreen Mode";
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

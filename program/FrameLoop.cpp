#include "program/FrameLoop.h"

#include <alleggl.h>
#include <GL/glu.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>

#include "screens/Cutscene.h"
#include "screens/EndOfLevel.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Records.h"
#include "screens/ReplayScreen.h"
#include "platform/Display.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"
#include "platform/Joystick.h"
#include "platform/Pacing.h"
#include "platform/ReadFile.h"
#include "platform/Screenshot.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Rasteriser.h"
#include "platform/Signals.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/XServer.h"
#include "render/Text.h"
#include "world/Level.h"

namespace {

// Written by Allegro's window thread, read by the frame loop.
std::atomic<bool> close_requested{false};
// The focus went away since the last frame, and whether the window holds it now: a loss and a
// gain between two frames (the focus handed from the pointer's window to an explicit one, say)
// leaves the game playing.
std::atomic<bool> focus_lost{false};
std::atomic<bool> focused{true};
// Off until the songs are in: start-up shows the title's first frame before it starts the sound.
bool music_on = true;
// Presses of F12 that came through the keyboard buffer and whose pictures are not saved yet. The
// presses in the buffer count, not the key's state: a tap between two frames, or several, each
// make a picture.
int screenshot_presses = 0;
long frames_drawn = 0, regions_drawn = 0;

// The picture on screen, where its screen named it (Screen.h, PictureKey): whose it is, its key,
// the frame rate's text over it, the display it went to, and how long ago it was drawn whole.
struct ShownPicture {
    const GameScreen* screen = nullptr;
    std::string key;
    std::string overlay;
    unsigned display = 0;
    float age = 0; // s
};
ShownPicture shown_picture;
// A kept picture is drawn again whole at least this often all the same: one lost without a word
// to the game (a desktop's own way of showing windows, say) is not lost for long.
constexpr float PICTURE_REFRESH = 1.0f; // s

// The frame rate's text: right-aligned this far from the right edge, and from the top.
constexpr int OVERLAY_RIGHT = 10, OVERLAY_TOP = 10;

// What a frame would change of the picture on screen.
enum class PictureChange { none, overlay, whole };

// Nothing, where the one active screen names the picture it named last, on the same display,
// with the same frame rate shown, and the window was not uncovered since; only the frame rate's
// text, where that alone differs; else the whole. A key pressed (the screenshot's among them)
// has the whole frame drawn all the same.
PictureChange loop_picture_change(const GameScreen& only, const std::vector<int>& keylist,
                                  const char* overlay, float dt, std::string& overlayBefore) {
    if (window_exposed())
        shown_picture = {}; // what the window showed may be gone
    std::string name;
    if (!only.PictureKey(name)) {
        shown_picture = {};
        return PictureChange::whole;
    }
    const bool pressed = !keylist.empty() || screenshot_presses > 0 || key[KEY_F12];
    ShownPicture& s = shown_picture;
    if (!pressed && s.screen == &only && s.display == display_count() && s.key == name &&
        s.age + dt < PICTURE_REFRESH) {
        s.age += dt;
        if (s.overlay == overlay)
            return PictureChange::none;
        overlayBefore = std::move(s.overlay);
        s.overlay = overlay;
        return PictureChange::overlay;
    }
    s = {&only, std::move(name), overlay, display_count(), 0};
    return PictureChange::whole;
}

// The part of the screen the frame rate's text covers, the one shown before or this frame's.
struct ScreenArea {
    int x = 0, y = 0, w = 0, h = 0; // from the top left
};
ScreenArea overlay_region(const std::string& before, const char* now) {
    const int w = std::max(text_length(font, before.c_str()), text_length(font, now));
    return {SCREEN_W - OVERLAY_RIGHT - w, OVERLAY_TOP, w, text_height(font)};
}
ScreenArea drawn_region; // where the frame drew, when it drew a region alone

void loop_report_gl_errors() {
    GLenum code;
    while ((code = glGetError()) != GL_NO_ERROR)
        allegro_message("OpenGL Error #%d: %s", int(code),
                        reinterpret_cast<const char*>(gluErrorString(code)));
}

void load_songs() {
    for (int i = 0; i < SONG_COUNT; i++) {
        char name[32];
        snprintf(name, sizeof name, "media/%s.mid", SONG_NAMES[i]);
        // Allegro opens the song by its name and would wait on a FIFO for ever.
        std::string why;
        midi[i] = readfile_check(name, why) ? load_midi(name) : nullptr;
        if (!midi[i] && !why.empty())
            printf("Error reading %s: %s\n", name, why.c_str());
        else if (!midi[i])
            printf("Error reading %s\n", name);
    }
}

void release_songs() {
    stop_midi();
    for (MIDI*& song : midi) {
        if (song)
            destroy_midi(song);
        song = nullptr;
    }
}

} // namespace

void loop_close_button() {
    close_requested = true;
}

void loop_focus_out() {
    focused = false;
    focus_lost = true;
}

void loop_focus_in() {
    focused = true;
}

bool loop_focus_step() {
    if (!focus_lost.exchange(false) || focused || activeScreens.empty())
        return false;
    // A replay or a title demo plays on: it is watched, not played, and keeps no clock.
    GameScreen* here = activeScreens.front();
    if (here != &game && here != &cutscene && here != &endoflevel)
        return false;
    if (here == &game)
        printf("Paused: the window lost the focus (play time %s).\n",
               hud_time(game.playTime).c_str());
    else
        puts("Paused: the window lost the focus.");
    menu_interrupt(here);
    return true;
}

void loop_music_step() {
    if (!music_on || midi_pos >= 0)
        return;
    currentSong++;
    if (currentSong > SONG_COUNT - 1)
        currentSong = 0;
    // A song that failed to load plays nothing, so the next frame moves on again.
    play_midi(midi[currentSong], FALSE);
}

void loop_collect_keys(std::vector<int>& keylist) {
    const Bindings& b = settings.bindings;
    while (keypressed()) {
        // The screens read the default keys: a bound key arrives as its action's.
        const int code = bindings_list_code(b, readkey() >> 8);
        if (code)
            keylist.push_back(code);
    }
    // Each successful query resets the shared gate, so at most one of these per frame.
    if (joystick.Up(true))
        keylist.push_back(KEY_UP);
    else if (joystick.Down(true))
        keylist.push_back(KEY_DOWN);
    if (joystick.Button(b.buttons[BIND_PAD_JUMP], true))
        keylist.push_back(KEY_ENTER);
    if (joystick.Button(b.buttons[BIND_PAD_BACK], true))
        keylist.push_back(KEY_ESC);
}

FrameRun loop_run_components(std::vector<int>& keylist, float dt, const char* overlay) {
    // A snapshot, so that a screen that edits activeScreens cannot pull the list from under us.
    const std::vector<GameScreen*> active(activeScreens.begin(), activeScreens.end());
    bool cleared = false;
    for (GameScreen* c : active) {
        c->keys = &keylist;
        if (c->Update(dt))
            return FrameRun::replaced;
        if (active.size() == 1) {
            std::string before;
            const PictureChange change = loop_picture_change(*c, keylist, overlay, dt, before);
            if (change == PictureChange::none)
                return FrameRun::kept;
            if (change == PictureChange::overlay && display_region_possible()) {
                // The whole frame drawn, but only the text's pixels made: they come out as in
                // a whole frame, and the rest of the window shows the rest already.
                // The clear stays whole: the driver's clear of a part comes out a shade off.
                const ScreenArea r = overlay_region(before, overlay);
                glClear(GL_COLOR_BUFFER_BIT);
                glEnable(GL_SCISSOR_TEST);
                glScissor(r.x, SCREEN_H - (r.y + r.h), r.w, r.h); // GL's rows run bottom-up
                c->Draw(screen);
                drawn_region = r;
                return FrameRun::region;
            }
        }
        if (!cleared) {
            glClear(GL_COLOR_BUFFER_BIT);
            cleared = true;
        }
        c->Draw(screen);
    }
    if (!cleared)
        glClear(GL_COLOR_BUFFER_BIT);
    return FrameRun::drawn;
}

void loop_show(FrameRun run, const char* overlay) {
    if (run == FrameRun::replaced)
        return;
    if (run != FrameRun::kept) {
        // Black, in Allegro's built-in font; drawn through the GL colour, as AllegroGL's own
        // text output here comes out white for colour -1 and invisible (alpha 0) for colour 0.
        glDisable(GL_TEXTURE_2D);
        glColor3ub(0, 0, 0);
        text_builtin_print_right(SCREEN_W - OVERLAY_RIGHT, OVERLAY_TOP, overlay);
    }
    if (run == FrameRun::drawn) {
        display_present();
        pacing_flip();
        frames_drawn++;
    } else if (run == FrameRun::region) {
        glDisable(GL_SCISSOR_TEST);
        const ScreenArea& r = drawn_region;
        display_present_region(r.x, r.y, r.w, r.h);
        pacing_no_flip();
        regions_drawn++;
    } else {
        pacing_no_flip();
    }
}

long loop_frames_drawn() {
    return frames_drawn;
}

long loop_regions_drawn() {
    return regions_drawn;
}

bool loop_frame(Timer& timer, std::vector<int>& keylist) {
    if (close_requested.exchange(false)) {
        done = true;
        return false;
    }
    if (loop_focus_step())
        return false;
    // Read first, as the frame wakes: what comes next may wait on a lock of Allegro's, and the
    // frame rate shown would change with every such wait.
    const float dt = float(timer.TimeElapsed());
    loop_report_gl_errors();
    poll_joystick();
    loop_music_step();
    keylist.clear();
    joystick.sinceLastInput += dt;
    joystick.Search(dt);
    loop_collect_keys(keylist);
    screenshot_presses += int(std::count(keylist.begin(), keylist.end(), KEY_F12));
    char fps[32];
    snprintf(fps, sizeof fps, "fps: %0.0f", 1 / dt);
    const FrameRun run = loop_run_components(keylist, dt, fps);
    if (run == FrameRun::replaced)
        return false;

    loop_show(run, fps);

    if (screenshot_presses > 0 || key[KEY_F12]) {
        // One picture and one line for each press, the line once the file is in place: whoever
        // waits for the picture (a player, the end-to-end tests) learns that it shows a frame
        // that took every key pressed before F12, and a player whose folder takes no file
        // learns why. A key held on makes a new picture every frame, without a line.
        const std::string shot = player_file(SCREENSHOT_FILE);
        const int pictures = std::max(screenshot_presses, 1);
        for (int i = 0; i < pictures; i++) {
            std::string reason;
            const bool saved = player_dir_ready(reason) && screenshot_save(shot.c_str(), reason);
            if (screenshot_presses == 0)
                continue;
            screenshot_presses--;
            if (saved)
                printf("Screenshot saved to %s\n", shot.c_str());
            else
                printf("Could not save the screenshot to %s: %s\n", shot.c_str(), reason.c_str());
        }
        timer.TimeElapsed(); // the time spent saving does not reach the game
        pacing_restart();
    }
    settings_tick(dt);
    pacing_wait();
    return true;
}

int grubbo_main(const GameOptions& options, const Replay* replay) {
    // Diagnostics go out line by line, also when standard output is a file or a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    window_name_before_open();
    xserver_watch(loop_close_button);
    if (allegro_init() != 0) {
        printf("FATAL ERROR: Could not start Allegro%s%s. Without a desktop, try xvfb-run -a.\n",
               allegro_error[0] ? ": " : " (no X display?)", allegro_error);
        return -1;
    }
    signals_install(loop_close_button);
    if (install_allegro_gl() != 0)
        fatal_error("FATAL ERROR: Could not start AllegroGL (%s).", allegro_error);
    text_install();
    set_window_title("Grubbo the Hog v" GRUBBO_VERSION);
    set_close_button_callback(loop_close_button);
    // The game runs on behind other windows (the menu's music, say); play stops on its own.
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_OUT, loop_focus_out);
    set_display_switch_callback(SWITCH_IN, loop_focus_in);

    // Before the display: it opens as the settings say, unless the command line chose.
    settings_load(settings_path(SETTINGS_FILE));
    const bool want_fullscreen = options.displayChosen ? options.fullscreen : settings.fullscreen;
    display_scale_choice = options.scale >= 0 ? options.scale : settings.scale;

    Timer timer;
    get_video_info();
    screenmode = settings.shape;
    apply_screen_shape(screenmode);
    // The thread count for what the driver draws: the full screen, or the window at its scale.
    int drawn_w = fs_w, drawn_h = fs_h;
    if (!want_fullscreen)
        display_window_size(drawn_w, drawn_h);
    rasteriser_choose(drawn_w, drawn_h);
    setup_screen(want_fullscreen);
    if (want_fullscreen && !display_fullscreen)
        puts("Full screen could not be opened: playing in a window.");

    level = new Level();
    activeScreens.push_back(&menu);
    menu.OpenHighscore(player_file(HIGHSCORE_FILE)); // from here on the game keeps its score
    screenshot_remove_leftovers(player_file(SCREENSHOT_FILE).c_str());
    records.Open(player_file(RECORDS_FILE));
    std::string why;
    if (replay && !replayScreen.Start(*replay, "the command line's replay", false, why)) {
        printf("The replay cannot be played: %s\n", why.c_str());
        done = true;
    }
    timer.TimeElapsed(); // the first frame does not count the loading time

    // The title on screen first: no key can reach a window not yet shown, and the music
    // starts a frame later. The sound is in before it, as the menu's first frame shows the
    // volumes (Allegro reports -1 for both until then: "Music Volume: -0%").
    sound_install();
    set_volume(settings.soundVolume, settings.musicVolume);
    std::vector<int> keylist;
    music_on = false;
    loop_frame(timer, keylist);
    install_keyboard();
    joystick.Install();
    load_songs();
    music_on = true;
    // What start-up only borrowed (the fonts' rasterising, the first frame's shaders) goes
    // back to the system instead of staying resident beside the menu.
    malloc_trim(0);
    timer.TimeElapsed();
    pacing_restart();
    puts("Start-up complete.");
    rasteriser_measure_in_background();

    while (!done)
        loop_frame(timer, keylist);

    replayScreen.Abandon();
    game.EndRecording(REPLAY_UNFINISHED); // a level left by quitting is still the last run
    settings_save();
    menu.SaveHighscore();
    delete level;
    level = nullptr;
    release_songs();
    release_fonts();
    text_release_font_sources();
    if (data) {
        unload_datafile(data);
        data = nullptr;
    }
    return 0;
}

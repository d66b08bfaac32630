// Measures, side by side under one display, each figure with its target: the time from process
// start to the title menu on screen; setup_screen against a bare mode set; a play-screen frame
// against an empty frame on each shipped level at its busiest view, and on levels 10 and 100
// times as long made here from the hen house (the same view on screen; frames of the three
// lengths in turn, wall and CPU time); the menu's CPU use over 10 s with frame pacing on against
// a bare AllegroGL window paced the same way; resident memory on the menu against the bare
// window; Level::Load per megabyte. Timed figures are medians of several runs: the machine may
// be shared.
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <alleggl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Crowding.h"
#include "characters/Pig.h"
#include "render/GlCompat.h"
#include "render/Text.h"
#include "screens/Game.h"
#include "platform/Display.h"
#include "platform/Datafile.h"
#include "render/DisplaySetup.h"
#include "platform/DisplayScale.h"
#include "platform/Pacing.h"
#include "platform/Rasteriser.h"
#include "platform/Screenshot.h"
#include "platform/Timer.h"
#include "program/FrameLoop.h"
#include "screens/Menu.h"
#include "screens/Screen.h"
#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

namespace {

constexpr const char* BARE_TITLE = "grubbo bench bare window";
constexpr const char* GAME_TITLE = "Grubbo the Hog v" GRUBBO_VERSION;
constexpr int LEVELS = 4;

FILE* report = stdout; // the figures; the game's own progress lines go to /dev/null
// The first setup_screen of the process, as at the game's start: the only one that rasterises
// the fonts and reads back how AllegroGL draws them; later ones (a display change) convert the
// kept glyphs again.
double first_setup_seconds = -1;

void set_window_attributes() {
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_RENDERMETHOD);
}

// The view of the level with the most scenery and food in it.
struct View {
    int camX = 0, camY = 0, things = 0;
};

View busiest_view() {
    View best;
    const int width = int(level->heights.size()) * COLUMN_WIDTH;
    // Clear of the right end: a level made longer from this one shows the same pixels there.
    for (int x = 0; x + SCREEN_W + 64 <= std::max(width, SCREEN_W + 64); x += 32) {
        const int camY = level->HeightUnder(float(x + SCREEN_W / 2)) - 2 * SCREEN_H / 3;
        std::list<SceneryPicture*> objects;
        if (level->scenery) {
            level->scenery->GetObjects(&objects, x, camY, x + SCREEN_W, camY + SCREEN_H);
            scenery_list_trim(&objects, x, camY, x + SCREEN_W, camY + SCREEN_H);
        }
        int things = int(objects.size());
        for (const Food* a : level->food)
            if (a->x >= x && a->x < x + SCREEN_W && a->y >= camY && a->y < camY + SCREEN_H)
                things++;
        if (things > best.things)
            best = {x, camY, things};
    }
    return best;
}

void BM_EmptyFrame(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        display_present(); // as the frame loop does: a copy only in a scaled window
        allegro_gl_flip();
    }
}

// The loaded level repeated end to end, terrain, food and scenery alike, so it is `times` as
// long; the view at the start stays as it was.
void lengthen(int times) {
    const std::vector<int> heights = level->heights, kinds = level->kinds;
    const int width = int(heights.size()) * COLUMN_WIDTH;
    std::vector<Food> food;
    for (const Food* a : level->food)
        food.push_back(*a);
    std::list<SceneryPicture*> objects;
    if (level->scenery)
        level->scenery->CollectAll(&objects);
    struct Piece {
        int x, y, picture;
    };
    std::vector<Piece> scenery;
    for (const SceneryPicture* o : objects)
        scenery.push_back({o->x, o->y, o->picture});
    for (int k = 1; k < times; k++) {
        level->heights.insert(level->heights.end(), heights.begin(), heights.end());
        level->kinds.insert(level->kinds.end(), kinds.begin(), kinds.end());
        for (const Food& a : food)
            level->AddFood(int(a.x) + k * width, int(a.y), a.kind);
        for (const Piece& p : scenery)
            level->AddScenery(p.x + k * width, p.y, p.picture);
    }
}

// One shipped level at its busiest view, restorable before every measured frame.
struct Scene {
    View view;
    std::vector<Food> food;
    float pigX = 0, pigY = 0;
    int refills = 0; // frames that found food eaten: the pig was placed within its reach

    bool Load(int n, int times = 1) {
        if (!level->Load(level_file_name(n).c_str()))
            return false;
        view = busiest_view();
        if (times > 1)
            lengthen(times);
        food.clear();
        for (const Food* a : level->food)
            food.push_back(*a);
        // The pig where the camera stays (the middle half of the view across, its middle third
        // down) but out of the food's reach, so that a frame eats nothing and the same frame
        // can be measured again and again: on the ground if it can be, else in the air above
        // the middle (lying food homes in on a point 32 px above the pig from 128 px away).
        const int middle = view.camX + SCREEN_W / 2;
        pigX = float(middle);
        pigY = float(level->HeightUnder(pigX));
        for (int d = 0; d <= SCREEN_W / 4; d += COLUMN_WIDTH)
            for (const int x : {middle + d, middle - d})
                if (OutOfFoodReach(float(x), float(level->HeightUnder(float(x))))) {
                    pigX = float(x);
                    pigY = float(level->HeightUnder(pigX));
                    return true;
                }
        for (int y = int(pigY); y >= view.camY + SCREEN_H / 3; y -= COLUMN_WIDTH)
            if (OutOfFoodReach(pigX, float(y))) {
                pigY = float(y);
                break;
            }
        return true;
    }

    bool OutOfFoodReach(float x, float y) const {
        constexpr float REACH = 140; // px, a little beyond the homing range
        return std::none_of(food.begin(), food.end(), [&](const Food& a) {
            return (a.x - x) * (a.x - x) + (a.y - y + 32) * (a.y - y + 32) < REACH * REACH;
        });
    }

    // Food back in place if any was eaten, the pig where it was placed, the chaser off screen
    // so its arrow is drawn too.
    void Reset() {
        if (level->food.size() != food.size()) {
            level->ReplaceFood(food);
            refills++;
        }
        player.Restart();
        player.x = pigX;
        player.y = pigY;
        chaser.Restart();
        chaser.x = pigX - 3000;
        chaser.y = player.y;
        game.playTime = 0;
        game.camX = view.camX;
        game.camY = view.camY;
    }
};

std::vector<int> no_keys;

// A few untimed frames first: a display made since the last run draws its first ones slowly.
void warm_up(Scene& scene) {
    for (int i = 0; i < 5; i++) {
        scene.Reset();
        glClear(GL_COLOR_BUFFER_BIT);
        game.Update(1.0f / 60);
        game.Draw(screen);
        allegro_gl_flip();
    }
}

// part 0: the whole play frame (Update + Draw + flip); 1: Update alone; 2: the level's
// drawing alone (clear + Level::Draw + flip); 3: the pigs and the arrow alone; 4: the HUD alone.
// The parts show what a frame spends its time on.
void BM_PlayFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.Load(int(state.range(0)))) {
        state.SkipWithError("level file missing");
        return;
    }
    game.keys = &no_keys;
    warm_up(scene);
    const int part = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset();
        state.ResumeTiming();
        if (part == 1) {
            game.Update(1.0f / 60);
            continue;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        if (part == 0) {
            game.Update(1.0f / 60);
            game.Draw(screen);
        } else if (part == 2) {
            level->Draw(screen, game.camX, game.camY);
        } else if (part == 3) {
            chaser.Draw(screen, game.camX, game.camY, HENCHPIG_TINT);
            player.Draw(screen, game.camX, game.camY);
            glDisable(GL_TEXTURE_2D);
            game.DrawChaserLocator();
        } else {
            game.DrawHud();
        }
        allegro_gl_flip();
    }
    state.counters["things_in_view"] = scene.view.things;
}

// One whole play frame: Update, Draw and the flip; with a file name, the picture is saved there
// before the flip. Kept out of line so that callgrind can count it by name.
[[gnu::noinline]] void play_frame(const char* shot = nullptr) {
    glClear(GL_COLOR_BUFFER_BIT);
    game.Update(1.0f / 60);
    game.Draw(screen);
    display_present();
    std::string why;
    if (shot && !screenshot_save(shot, why))
        fprintf(stderr, "grubbo_bench: %s: %s\n", shot, why.c_str());
    allegro_gl_flip();
}

// grubbo_bench --frames TIMES N [SHOT]: N play frames on the hen house TIMES as long and nothing
// else, for counting what a frame costs whatever the machine's load, the driver's rasterising
// with it when it keeps to one thread (LP_NUM_THREADS=0), as in
//   valgrind --tool=callgrind --toggle-collect='*play_frame*' grubbo_bench --frames 100 200
// The last frame's picture goes to SHOT (a .bmp) where one is named: a change to the drawing
// that is meant to keep the pixels can be checked against the picture from before it.
int count_frames(int times, int n, const char* shot) {
    Scene scene;
    if (!scene.Load(0, times))
        return 1;
    game.keys = &no_keys;
    warm_up(scene);
    for (int i = 0; i < n; i++) {
        scene.Reset();
        play_frame(i == n - 1 ? shot : nullptr);
    }
    fprintf(report, "%d play frames, level00.map %d times as long; food put back %d times\n", n,
            times, scene.refills);
    return 0;
}

// n display changes after the first, for an instruction count of one under callgrind
// (--toggle-collect=display_changes).
__attribute__((noinline)) int display_changes(int n) {
    for (int i = 0; i < n; i++)
        display_fullscreen = setup_screen(false);
    fprintf(report, "%d display changes\n", n);
    return 0;
}

// CPU seconds of the whole process: the driver rasterises on threads of its own.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The hen house 1, 10 and 100 times as long, at the same view: one whole play frame of each in
// turn, the order turning each iteration, so that the machine's load, however it changes,
// touches the three alike. Each length's wall and CPU time per frame are counters; the
// benchmark's own time is that of the three frames together.
constexpr int LENGTHS[] = {1, 10, 100};
constexpr int NLENGTHS = int(std::size(LENGTHS));

void BM_LongPlayFrames(benchmark::State& state) {
    Level* const own = level;
    std::vector<std::unique_ptr<Level>> levels;
    std::vector<Scene> scenes(NLENGTHS);
    game.keys = &no_keys;
    for (int i = 0; i < NLENGTHS; i++) {
        levels.push_back(std::make_unique<Level>());
        level = levels.back().get();
        if (!scenes[size_t(i)].Load(0, LENGTHS[i])) {
            level = own;
            state.SkipWithError("level file missing");
            return;
        }
        warm_up(scenes[size_t(i)]);
    }
    double wall[NLENGTHS] = {}, cpu[NLENGTHS] = {};
    int turn = 0;
    for (auto _ : state) {
        double together = 0;
        for (int k = 0; k < NLENGTHS; k++) {
            const int i = (turn + k) % NLENGTHS;
            level = levels[size_t(i)].get();
            scenes[size_t(i)].Reset();
            const double c0 = process_cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            play_frame();
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = process_cpu_seconds();
            const double w = std::chrono::duration<double>(t1 - t0).count();
            wall[i] += w;
            cpu[i] += c1 - c0;
            together += w;
        }
        turn++;
        state.SetIterationTime(together);
    }
    level = own;
    const double frames = double(state.iterations());
    int refills = 0;
    for (int i = 0; i < NLENGTHS; i++) {
        const std::string x = std::to_string(LENGTHS[i]) + "x";
        state.counters["ms_" + x] = wall[i] * 1e3 / frames;
        state.counters["cpu_ms_" + x] = cpu[i] * 1e3 / frames;
        refills += scenes[size_t(i)].refills;
    }
    state.counters["things_in_view"] = scenes[0].view.things;
    state.counters["refills"] = refills;
}

void BM_LevelLoad(benchmark::State& state) {
    const std::string name = level_file_name(int(state.range(0)));
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
        state.SkipWithError("level file missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(level->Load(name.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * st.st_size);
    state.counters["file_bytes"] = double(st.st_size);
}

void BM_SetupScreen(benchmark::State& state) {
    for (auto _ : state)
        display_fullscreen = setup_screen(false);
}

// What setup_screen spends its time on: 0 loading the datafile, 1 making its textures,
// 2 to 4 converting the three fonts at their sizes (their glyphs were rasterised by the first
// conversion and are kept).
void BM_SetupPart(benchmark::State& state) {
    struct FontFile {
        const char* path;
        int size;
    } fonts[] = {{"fonts/vinet.ttf", 14}, {"fonts/GiddyupStd.ttf", 32}, {"fonts/HoboStd.ttf", 18}};
    const int part = int(state.range(0));
    // setup_screen keeps the datafile's bitmaps without pixels: the textures are made from a
    // whole copy, as the first picture drawn makes them.
    DATAFILE* const kept = data;
    DATAFILE* whole = part == 1 ? load_datafile("media/grubbo.dat") : nullptr;
    if (whole)
        data = whole;
    for (auto _ : state) {
        if (part == 0) {
            DATAFILE* d = load_datafile("media/grubbo.dat");
            if (!d)
                state.SkipWithError("no datafile");
            else
                unload_datafile(d);
        } else if (part == 1) {
            gl_install_textures();
        } else {
            FONT* f = text_load_font(fonts[part - 2].path, fonts[part - 2].size);
            if (!f)
                state.SkipWithError("font missing");
            else
                text_destroy_font(f);
        }
    }
    if (whole) {
        data = kept;
        gl_install_textures_on_first_draw();
        unload_datafile(whole);
    }
}

void BM_BareModeSet(benchmark::State& state) {
    for (auto _ : state) {
        set_window_attributes();
        if (set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) != 0)
            state.SkipWithError(allegro_error);
    }
    display_fullscreen = setup_screen(false); // leave the game's display behind
}

// A display change against a bare mode set, side by side in every iteration, so each
// repetition's ratio is one figure of its own that a burst of load touches on both sides
// alike. Each is timed after one of its own kind: the bare window's set after a bare window's,
// setup_screen after setup_screen (a display change from the game's display), as a player's
// switch between window and full screen is.
void BM_DisplayChangeAgainstBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto bare = [&] {
        set_window_attributes();
        if (set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) != 0)
            state.SkipWithError(allegro_error);
    };
    double setupSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        bare();
        const auto b0 = Clock::now();
        bare();
        const auto b1 = Clock::now();
        display_fullscreen = setup_screen(false);
        const auto s0 = Clock::now();
        display_fullscreen = setup_screen(false);
        const auto s1 = Clock::now();
        const double b = std::chrono::duration<double>(b1 - b0).count();
        const double s = std::chrono::duration<double>(s1 - s0).count();
        bareSeconds += b;
        setupSeconds += s;
        state.SetIterationTime(b + s);
    }
    state.counters["setup_ms"] = setupSeconds * 1e3 / double(state.iterations());
    state.counters["bare_ms"] = bareSeconds * 1e3 / double(state.iterations());
    state.counters["ratio"] = setupSeconds / bareSeconds;
}

// Keeps each benchmark's seconds per iteration for the side-by-side summary.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> bytes;
    std::map<std::string, benchmark::UserCounters> counters; // medians, with repetitions
    // Every repetition's counters, in the order they ran.
    std::map<std::string, std::vector<benchmark::UserCounters>> repeated;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0)
                continue;
            // With repetitions, the median stands for the benchmark.
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    seconds[r.run_name.str()] =
                        r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
                    counters[r.run_name.str()] = r.counters;
                }
                continue;
            }
            if (r.repetitions > 1) {
                repeated[r.run_name.str()].push_back(r.counters);
                continue;
            }
            seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
            auto it = r.counters.find("file_bytes");
            if (it != r.counters.end())
                bytes[r.benchmark_name()] = it->second;
        }
    }
};

// X11 side: finding a window by title and looking at what it shows.
Window find_window(Display* dpy, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        const bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++)
        found = find_window(dpy, children[i], title);
    if (children)
        XFree(children);
    return found;
}

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

// True when the title region of the window shows the sky, and black title text on it when
// text is wanted.
bool title_shown(Display* dpy, Window w, bool text) {
    // Read through the root window: the OpenGL window's own contents are not readable directly.
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return false;
    XImage* img =
        XGetImage(dpy, DefaultRootWindow(dpy), x + 250, y + 90, 300, 55, AllPlanes, ZPixmap);
    if (!img)
        return false;
    int dark = 0, sky = 0;
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++) {
            const unsigned long p = XGetPixel(img, x, y);
            const unsigned long r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (r + g + b < 200)
                dark++;
            if (b > 150 && r < 100)
                sky++;
        }
    XDestroyImage(img);
    return (!text || dark > 150) && sky > 5000;
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

pid_t spawn(const char* path, const char* arg, const char* dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(path, path, arg, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits until no window of that title is left, so the next start is not mistaken for this one.
void wait_gone(Display* dpy, const char* title) {
    for (int i = 0; i < 2000 && find_window(dpy, DefaultRootWindow(dpy), title); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server may leave the last picture on the root window: paint it over, so the next
    // start's title is not seen before it is drawn.
    const Window root = DefaultRootWindow(dpy);
    XSetWindowBackground(dpy, root, BlackPixel(dpy, DefaultScreen(dpy)));
    XClearWindow(dpy, root);
    XSync(dpy, False);
}

using Clock = std::chrono::steady_clock;

// Starts a process and waits until its window shows the sky (and, for the game, the title).
// Returns the seconds that took, or a negative value; the process is left running in *pid.
// A copy of the build's run folder for the game's and the bare window's starts: what the game
// writes into its run folder (its high score on reaching the menu, ...) goes with the copy, and
// the build's run folder stays as the build made it (end-to-end tests read it).
class ScratchRun {
  public:
    ScratchRun() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/grubbo-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        path = pattern;
        std::error_code failed;
        std::filesystem::copy(GRUBBO_RUN_DIR, path, std::filesystem::copy_options::recursive,
                              failed);
        if (failed) {
            fprintf(stderr, "grubbo_bench: cannot copy the run folder: %s\n",
                    failed.message().c_str());
            Remove();
        }
    }
    ~ScratchRun() { Remove(); }
    ScratchRun(const ScratchRun&) = delete;
    ScratchRun& operator=(const ScratchRun&) = delete;
    // Empty when the copy could not be made.
    const std::string& Path() const { return path; }

  private:
    void Remove() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
        path.clear();
    }
    std::string path;
};

const char* scratch_run_dir = GRUBBO_RUN_DIR; // where the game and the bare window start

double start_and_wait(Display* dpy, const char* path, const char* arg, const char* title,
                      bool wantTitle, pid_t* pid) {
    const auto t0 = Clock::now();
    *pid = spawn(path, arg, scratch_run_dir);
    while (Clock::now() - t0 < std::chrono::seconds(30)) {
        const Window w = find_window(dpy, DefaultRootWindow(dpy), title);
        if (w && title_shown(dpy, w, wantTitle))
            return std::chrono::duration<double>(Clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// A bare AllegroGL window, paced as the game paces its frames: clear and flip only.
int bare_window() {
    if (allegro_init() != 0 || install_allegro_gl() != 0)
        return 1;
    set_color_depth(32);
    set_window_title(BARE_TITLE);
    rasteriser_choose(800, 600); // the game's own thread count, from the same kept file
    set_window_attributes();
    if (set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) != 0)
        return 1;
    pacing_setup_display();
    glClearColor(0.03125f, 0.75f, 0.9140625f, 0); // the game's sky, so its first frame is seen
    for (;;) {
        glClear(GL_COLOR_BUFFER_BIT);
        pacing_flip();
        pacing_wait();
    }
}

// The machine's load over the last minute, printed beside the figures that it touches.
double load_average() {
    double one = -1;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &one) != 1)
            one = -1;
        fclose(f);
    }
    return one;
}

// CPU seconds the process has used, all its threads together.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')'); // the name may hold spaces
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; i++) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr int CPU_SECONDS = 10;

// One idle run: started, shown, left to settle, then its share of a core over CPU_SECONDS and
// its resident memory at the end. False when it never showed.
bool idle_run(Display* dpy, const char* path, const char* arg, const char* title, bool isGame,
              double* share, double* megabytes, double* started) {
    pid_t pid = 0;
    *started = start_and_wait(dpy, path, arg, title, isGame, &pid);
    const bool shown = *started >= 0;
    if (shown) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double c0 = cpu_seconds(pid);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(CPU_SECONDS));
        const double c1 = cpu_seconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        *share = (c1 - c0) / wall;
        *megabytes = resident_kb(pid) / 1024.0;
    }
    stop(pid);
    wait_gone(dpy, title);
    return shown;
}

constexpr const char* ALEX4_PATH = "/usr/games/alex4";
constexpr const char* ALEX4_TITLE = "Alex 4";

// A peer game: started, its window waited for, two seconds to reach its menu, then its share
// of a core over CPU_SECONDS. False when no window showed.
bool peer_run(Display* dpy, const char* path, const char* title, double* share) {
    const pid_t pid = spawn(path, nullptr, "/tmp");
    bool shown = false;
    for (int i = 0; i < 3000 && !shown; i++) {
        shown = find_window(dpy, DefaultRootWindow(dpy), title) != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (shown) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double c0 = cpu_seconds(pid);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(CPU_SECONDS));
        *share = (cpu_seconds(pid) - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
    }
    stop(pid);
    wait_gone(dpy, title);
    return shown;
}

// The largest menu-minus-bare difference of the rounds run side by side.
double largest_difference(const std::vector<double>& menu, const std::vector<double>& bare) {
    double most = -1e9;
    for (size_t i = 0; i < std::min(menu.size(), bare.size()); i++)
        most = std::max(most, menu[i] - bare[i]);
    return most;
}

void process_figures(const char* self) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(report, "no X display for the process figures\n");
        return;
    }
    const ScratchRun run;
    if (run.Path().empty()) {
        fprintf(report, "no scratch run folder for the process figures\n");
        XCloseDisplay(dpy);
        return;
    }
    scratch_run_dir = run.Path().c_str();
    XSetErrorHandler(ignore_x_errors);
    // The game's window at the screen's own size on any display, as the bare window and the
    // title probe (title_shown) are.
    const char* const unscaled = "--scale=1";
    std::vector<double> starts;
    for (int i = 0; i < 5; i++) {
        pid_t pid = 0;
        const double s = start_and_wait(dpy, GRUBBO_BINARY_PATH, unscaled, GAME_TITLE, true, &pid);
        if (s >= 0)
            starts.push_back(s);
        stop(pid);
        wait_gone(dpy, GAME_TITLE);
    }
    // Game, bare window and alex4 (a peer that draws in software, where it is installed) in
    // turn, so a change in the machine's load touches them alike.
    std::vector<double> menuCpu, bareCpu, menuMb, bareMb, bareStarts, alexCpu;
    const bool alex = access(ALEX4_PATH, X_OK) == 0;
    const double load = load_average();
    for (int round = 0; round < 3; round++) {
        double peer = 0;
        if (alex && peer_run(dpy, ALEX4_PATH, ALEX4_TITLE, &peer))
            alexCpu.push_back(peer);
        double share = 0, mb = 0, started = 0;
        if (idle_run(dpy, GRUBBO_BINARY_PATH, unscaled, GAME_TITLE, true, &share, &mb, &started)) {
            menuCpu.push_back(share);
            menuMb.push_back(mb);
        }
        if (idle_run(dpy, self, "--bare-window", BARE_TITLE, false, &share, &mb, &started)) {
            bareCpu.push_back(share);
            bareMb.push_back(mb);
            bareStarts.push_back(started);
        }
    }
    XCloseDisplay(dpy);
    scratch_run_dir = GRUBBO_RUN_DIR;

    std::sort(starts.begin(), starts.end());
    if (!starts.empty())
        fprintf(report,
                "start to title menu on screen: median %.3f s (min %.3f, max %.3f, %zu runs), "
                "a bare AllegroGL window's to its first frame %.3f s  target <= 0.4 s\n",
                median(starts), starts.front(), starts.back(), starts.size(), median(bareStarts));
    else
        fprintf(report, "start to title menu on screen: the menu never appeared\n");
    const double mc = median(menuCpu), bc = median(bareCpu);
    fprintf(report,
            "CPU on the menu over %d s, paced: menu %.1f %% of a core, bare paced AllegroGL "
            "window with the same rasteriser threads %.1f %% = %.2f x  target <= 1.2 (medians of "
            "%zu and %zu runs; load average %.1f)\n",
            CPU_SECONDS, mc * 100, bc * 100, mc / bc, menuCpu.size(), bareCpu.size(), load);
    if (!alexCpu.empty()) {
        const double ac = median(alexCpu);
        fprintf(report,
                "    alex4's menu %.1f %% of a core: the menu = %.2f x  target <= 1.5 (median of "
                "%zu runs)\n",
                ac * 100, mc / ac, alexCpu.size());
    } else {
        fprintf(report, "    alex4 is not installed (bench/game/alex4.sh installs it)\n");
    }
    const double mm = median(menuMb), bm = median(bareMb);
    fprintf(report,
            "resident memory: menu %.1f MB, bare AllegroGL window %.1f MB, difference %.1f MB  "
            "target <= 12 MB (largest difference of a round %.1f MB)\n",
            mm, bm, mm - bm, largest_difference(menuMb, bareMb));
}

void summary(const Collector& c) {
    // Names may carry suffixes such as "/iterations:10".
    auto get = [&](const std::string& name) {
        for (const auto& [key, value] : c.seconds)
            if (key == name || key.rfind(name + "/", 0) == 0)
                return value;
        return -1.0;
    };
    const double empty = get("BM_EmptyFrame");
    fprintf(report, "\nempty frame (clear + flip): %.3f ms\n", empty * 1e3);
    for (int n = 0; n < LEVELS; n++) {
        const std::string name = "BM_PlayFrame/" + std::to_string(n);
        const double play = get(name + "/0"), update = get(name + "/1"), terrain = get(name + "/2"),
                     pigs = get(name + "/3"), hud = get(name + "/4");
        if (play < 0)
            continue;
        fprintf(report,
                "play frame, %s at its busiest view: %.3f ms = %.2f x empty frame  target <= 2.2\n",
                level_file_name(n).c_str(), play * 1e3, play / empty);
        fprintf(report,
                "    alone, with clear + flip: Level::Draw %.3f ms, pigs + arrow %.3f ms, HUD %.3f "
                "ms; Update %.3f ms\n",
                terrain * 1e3, pigs * 1e3, hud * 1e3, update * 1e3);
    }
    auto lengths = c.counters.begin();
    while (lengths != c.counters.end() && lengths->first.rfind("BM_LongPlayFrames/", 0) != 0)
        ++lengths;
    if (lengths != c.counters.end()) {
        auto counter = [&](const std::string& name) {
            auto it = lengths->second.find(name);
            return it == lengths->second.end() ? -1.0 : it->second.value;
        };
        const double once = counter("ms_1x"), onceCpu = counter("cpu_ms_1x");
        for (int times : LENGTHS) {
            const double play = counter("ms_" + std::to_string(times) + "x");
            const double cpu = counter("cpu_ms_" + std::to_string(times) + "x");
            fprintf(report,
                    "play frame, level00.map %3d times as long, the same view, frames of the three "
                    "in turn: %.3f ms = %.2f x empty frame, %+.1f %% against 1 time; CPU %.3f ms, "
                    "%+.1f %%  target within 10 %%\n",
                    times, play, play / (empty * 1e3), (play / once - 1) * 100, cpu,
                    (cpu / onceCpu - 1) * 100);
        }
        if (counter("refills") > 0)
            fprintf(report,
                    "    (the pig ate food in some of those frames: they are not all alike)\n");
    }
    const double setup = get("BM_SetupScreen"), bare = get("BM_BareModeSet");
    fprintf(report, "setup_screen: %.1f ms, bare mode set %.1f ms = %.2f x  target <= 1.4\n",
            setup * 1e3, bare * 1e3, setup / bare);
    for (const auto& [name, runs] : c.repeated) {
        if (name.rfind("BM_DisplayChangeAgainstBare", 0) != 0)
            continue;
        double worst = 0;
        std::string each;
        for (const benchmark::UserCounters& r : runs) {
            const auto ratio = r.find("ratio"), setupMs = r.find("setup_ms"),
                       bareMs = r.find("bare_ms");
            if (ratio == r.end() || setupMs == r.end() || bareMs == r.end())
                continue;
            char one[64];
            snprintf(one, sizeof one, " %.1f/%.1f=%.2f", setupMs->second.value,
                     bareMs->second.value, ratio->second.value);
            each += one;
            worst = std::max(worst, ratio->second.value);
        }
        fprintf(report,
                "    side by side, each repetition (setup_screen/bare mode set ms = ratio):%s; "
                "worst %.2f x  target <= 1.4 in every one\n",
                each.c_str(), worst);
    }
    fprintf(report,
            "    the process's first setup_screen, fonts rasterised and learnt: %.1f ms "
            "(its mode set is the process's first too)\n",
            first_setup_seconds * 1e3);
    fprintf(report,
            "    of which: datafile %.1f ms, textures %.1f ms, fonts %.1f + %.1f + %.1f ms\n",
            get("BM_SetupPart/0") * 1e3, get("BM_SetupPart/1") * 1e3, get("BM_SetupPart/2") * 1e3,
            get("BM_SetupPart/3") * 1e3, get("BM_SetupPart/4") * 1e3);
    for (int n = 0; n < LEVELS; n++) {
        const std::string name = "BM_LevelLoad/" + std::to_string(n);
        const double load = get(name);
        auto b = c.bytes.find(name);
        if (load < 0 || b == c.bytes.end())
            continue;
        fprintf(report, "Level::Load %s (%.0f KB): %.3f ms = %.1f ms per MB\n",
                level_file_name(n).c_str(), b->second / 1024, load * 1e3,
                load * 1e3 / (b->second / (1024.0 * 1024.0)));
    }
}

// What a screen-sized scenery query returns on each shipped level, on average over the views
// of a run across it (the ground two thirds down the screen, every 16 px): the objects
// returned against those anchored in view, and the most returned beyond them.
void scenery_query_figures() {
    for (int n = 0; n < LEVELS; n++) {
        if (!level->Load(level_file_name(n).c_str()) || !level->scenery || level->heights.empty())
            continue;
        std::list<SceneryPicture*> all;
        level->scenery->CollectAll(&all);
        long drawn = 0;
        const Crowding c = scenery_walk(*level, *level->scenery, [&](int camX, int camY) {
            std::list<SceneryPicture*> asked;
            level->SceneryInView(&asked, camX, camY, CROWDING_VIEW_W, CROWDING_VIEW_H);
            drawn += long(asked.size());
        });
        if (c.views == 0)
            continue;
        fprintf(report,
                "scenery query, %s (%zu objects): a screen-sized query returns %.2f on average, "
                "%.2f anchored in view, at most %ld beyond them (target <= %ld); the frame's "
                "widened query %.2f\n",
                level_file_name(n).c_str(), all.size(), double(c.returned) / c.views,
                double(c.anchored) / c.views, c.worst, CROWDING_MOST_BEYOND,
                double(drawn) / c.views);
    }
}

// Runs a program to its end, its output to /dev/null; its exit status, or -1 (also when it is
// stopped after `limit` seconds, 0 for no limit).
int run_quietly(const std::vector<std::string>& argv, const cpu_set_t* cpus = nullptr,
                int limit = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (cpus)
            sched_setaffinity(0, sizeof *cpus, cpus);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(limit);
    while (waitpid(pid, &status, limit ? WNOHANG : 0) == 0) {
        if (Clock::now() > end) {
            stop(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game's own measurement of the rasteriser for a screen size, made now where none is kept
// yet, so the figures after it are those of the game as it runs from its second start on.
void measure_rasteriser(int w, int h, const cpu_set_t* cpus = nullptr) {
    std::string kept;
    if (std::ifstream in{RASTERISER_FILE})
        kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    const int cores = CPU_COUNT(cpus ? cpus : &mine);
    if (rasteriser_kept(kept, w, h, cores) >= 0)
        return;
    run_quietly({GRUBBO_BINARY_PATH, "--measure-rasteriser", std::to_string(w), std::to_string(h),
                 RASTERISER_FILE},
                cpus);
}

// The play screen on the hen house's busiest view, put back before every frame, so the paced
// loop draws the same play frame again and again.
class ReplayedPlay : public GameScreen {
  public:
    explicit ReplayedPlay(Scene& scene) : scene(scene) {}
    void Draw(BITMAP* bmp) override { game.Draw(bmp); }
    bool Update(float dt) override {
        scene.Reset();
        game.keys = keys;
        return game.Update(dt);
    }

  private:
    Scene& scene;
};

struct PacedRun {
    double fps = 0, cpu = 0; // frames per second, share of a core
    double drawn = 0;        // frames per second drawn: a kept picture is not drawn again
    double regions = 0;      // frames per second that drew only the frame rate's new text
};

// The frame loop itself (loop_frame, paced as the game is) with only `screen` active: half a
// second to settle, then frames and the process's CPU over `seconds`.
PacedRun paced_run(GameScreen* screen, double seconds) {
    activeScreens.clear();
    activeScreens.push_back(screen);
    Timer timer;
    std::vector<int> keylist;
    timer.TimeElapsed();
    pacing_restart();
    const auto settle = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settle)
        loop_frame(timer, keylist);
    const double c0 = process_cpu_seconds();
    const long drawn0 = loop_frames_drawn(), regions0 = loop_regions_drawn();
    const auto t0 = Clock::now();
    int frames = 0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds))
        frames += loop_frame(timer, keylist) ? 1 : 0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return {frames / wall, (process_cpu_seconds() - c0) / wall,
            double(loop_frames_drawn() - drawn0) / wall,
            double(loop_regions_drawn() - regions0) / wall};
}

constexpr int PACED_RUNS = 5;
constexpr double PACED_SECONDS = 3;

// Five paced play runs at the current screen size; false where the level is missing.
bool paced_play_runs(std::vector<PacedRun>& runs) {
    Scene scene;
    if (!scene.Load(0))
        return false;
    ReplayedPlay play(scene);
    warm_up(scene);
    for (int i = 0; i < PACED_RUNS; i++)
        runs.push_back(paced_run(&play, PACED_SECONDS));
    return true;
}

// grubbo_bench --paced-play W H: paced play in a W x H window, one "fps cpu" line per run on
// standard output. Run under taskset by paced_figures.
int paced_play_main(int w, int h) {
    if (chdir(GRUBBO_RUN_DIR) != 0 || allegro_init() != 0 || install_allegro_gl() != 0)
        return 1;
    FILE* out = fdopen(dup(1), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    text_install();
    get_video_info();
    win_w = w;
    win_h = h;
    display_scale_choice = 1;
    rasteriser_choose(w, h);
    setup_screen(false);
    if (SCREEN_W != w || SCREEN_H != h)
        return 1;
    install_keyboard();
    level = new Level();
    std::vector<PacedRun> runs;
    if (!paced_play_runs(runs))
        return 1;
    for (const PacedRun& r : runs)
        fprintf(out, "%f %f\n", r.fps, r.cpu);
    fclose(out);
    return 0;
}

std::pair<double, double> medians(const std::vector<PacedRun>& runs) {
    std::vector<double> fps, cpu;
    for (const PacedRun& r : runs) {
        fps.push_back(r.fps);
        cpu.push_back(r.cpu);
    }
    return {median(fps), median(cpu)};
}

void print_paced(const char* what, const std::vector<PacedRun>& runs, double load) {
    const auto [fps, cpu] = medians(runs);
    std::vector<double> drawn, regions;
    for (const PacedRun& r : runs) {
        drawn.push_back(r.drawn);
        regions.push_back(r.regions);
    }
    const double rate = pacing_rate();
    fprintf(report,
            "paced %s: %.1f fps = %+.1f %% against the display's %.0f Hz  target within 2 %%; "
            "a second, %.1f drawn whole and %.1f only for the frame rate's text, the rest kept "
            "the picture on screen; CPU %.1f %% of a core (medians of %zu runs of %.0f s; load "
            "average %.1f)\n",
            what, fps, (fps / rate - 1) * 100, rate, median(drawn), median(regions), cpu * 100,
            runs.size(), PACED_SECONDS, load);
}

// Menu and play through the real frame loop in this process's 800 x 600 window, then play in a
// 1920 x 1080 window by a process of its own limited to two cores.
void paced_figures(const char* self) {
    const double load = load_average();
    std::vector<PacedRun> menuRuns, playRuns;
    menu.keys = &no_keys;
    screen_switch(&menu);
    for (int i = 0; i < PACED_RUNS; i++)
        menuRuns.push_back(paced_run(&menu, PACED_SECONDS));
    print_paced("title menu, 800 x 600", menuRuns, load);
    if (paced_play_runs(playRuns)) {
        print_paced("play, level00.map at its busiest view, 800 x 600", playRuns, load);
        fprintf(report, "    play CPU %.1f %% of a core  target <= 25 %%\n",
                medians(playRuns).second * 100);
    }
    if (const char* lp = getenv("LP_NUM_THREADS"))
        fprintf(report, "    rasteriser threads (LP_NUM_THREADS) %s\n", lp);

    // Two cores of those this process may use: the last two, away from where the shell put us.
    cpu_set_t all, two;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&two);
    for (int c = CPU_SETSIZE - 1, n = 0; c >= 0 && n < 2; c--)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &two);
            n++;
        }
    measure_rasteriser(1920, 1080, &two);
    std::string kept;
    if (std::ifstream in{RASTERISER_FILE})
        kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const double bigLoad = load_average();
    const pid_t pid = fork();
    if (pid == 0) {
        sched_setaffinity(0, sizeof two, &two);
        dup2(fds[1], 1);
        close(fds[0]);
        execl(self, self, "--paced-play", "1920", "1080", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::vector<PacedRun> big;
    if (FILE* in = fdopen(fds[0], "r")) {
        PacedRun r;
        while (fscanf(in, "%lf %lf", &r.fps, &r.cpu) == 2)
            big.push_back(r);
        fclose(in);
    }
    waitpid(pid, nullptr, 0);
    if (big.empty()) {
        fprintf(report, "paced play, 1920 x 1080 on 2 cores: no window that size (run Xvfb "
                        "with -screen 0 1920x1080x24 or larger)\n");
        return;
    }
    const auto [fps, cpu] = medians(big);
    fprintf(report,
            "paced play, level00.map, 1920 x 1080, taskset to 2 cores: %.1f fps  target >= 60 "
            "(the display's %.0f Hz, within 2 %%); CPU %.1f %% of a core; rasteriser threads %d "
            "(medians of %zu runs; load average %.1f)\n",
            fps, pacing_rate(), cpu * 100, rasteriser_kept(kept, 1920, 1080, 2), big.size(),
            bigLoad);
}

// The level tool on the hen house's text and on that text repeated end to end 10 and 100
// times (terrain, food and scenery, the sky once over the whole length).
std::string lengthened_level(const std::string& text, int times) {
    struct Line {
        std::vector<std::string> words;
    };
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw, sky;
    int width = 0;
    while (std::getline(in, raw)) {
        raw = raw.substr(0, raw.find('#'));
        std::istringstream words(raw);
        Line l;
        for (std::string w; words >> w;)
            l.words.push_back(w);
        if (l.words.empty())
            continue;
        if (l.words[0] == "sky") {
            sky = raw;
            continue;
        }
        if ((l.words[0] == "line" || l.words[0] == "smooth") && l.words.size() > 1)
            width = std::max(width, std::stoi(l.words[1]));
        lines.push_back(l);
    }
    std::string out;
    for (int k = 0; k < times; k++)
        for (const Line& l : lines) {
            if (l.words[0] == "start" && k > 0)
                continue;
            for (size_t i = 0; i < l.words.size(); i++) {
                if (i == 1 && l.words[0] != "start")
                    out += std::to_string(std::stoi(l.words[i]) + k * width);
                else
                    out += l.words[i];
                out += i + 1 < l.words.size() ? " " : "\n";
            }
        }
    return out + sky + "\n";
}

constexpr int LEVELTOOL_LIMIT = 120; // s: a compile that takes longer is stopped

void leveltool_figures() {
    std::ifstream src(GRUBBO_SOURCE_DIR "/assets/levels/level00.txt");
    const std::string text((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    char dir[] = "/tmp/grubbo-bench-levels.XXXXXX";
    if (text.empty() || !mkdtemp(dir)) {
        fprintf(report, "level tool: no hen house text to lengthen\n");
        return;
    }
    for (int times : LENGTHS) {
        const std::string txt = std::string(dir) + "/hen" + std::to_string(times) + ".txt";
        const std::string map = std::string(dir) + "/hen" + std::to_string(times) + ".map";
        std::ofstream(txt) << lengthened_level(text, times);
        const double load = load_average();
        const auto t0 = Clock::now();
        const int status = run_quietly({GRUBBO_LEVELTOOL_PATH, "compile", "--manifest",
                                        GRUBBO_SOURCE_DIR "/assets/media/manifest.txt", "--media",
                                        GRUBBO_RUN_DIR "/media/grubbo.dat", txt, map},
                                       nullptr, LEVELTOOL_LIMIT);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        fprintf(report,
                "level tool, level00.txt %3d times as long: %s %.2f s%s (load average "
                "%.1f)\n",
                times, status == 0 ? "compiled in" : "not done (stopped or failed) after", took,
                times == 100 ? "  target < 1 s" : "", load);
        unlink(txt.c_str());
        unlink(map.c_str());
    }
    rmdir(dir);
}

} // namespace

// Repeated, and the median taken: other work on the machine makes single runs noisy.
constexpr int REPEATS = 5;
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->Repetitions(REPEATS);
BENCHMARK(BM_PlayFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPEATS);
BENCHMARK(BM_PlayFrame)->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongPlayFrames)
    ->UseManualTime()
    ->MinTime(1.5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(REPEATS);
BENCHMARK(BM_LevelLoad)->DenseRange(0, LEVELS - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupScreen)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_SetupPart)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareModeSet)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_DisplayChangeAgainstBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(REPEATS);

int main(int argc, char** argv) {
    // The figures are those of the game as players get it: paced.
    unsetenv("GRUBBO_UNPACED");
    if (argc > 1 && strcmp(argv[1], "--bare-window") == 0)
        return bare_window();
    if (argc > 3 && strcmp(argv[1], "--paced-play") == 0)
        return paced_play_main(atoi(argv[2]), atoi(argv[3]));
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        strncpy(self, argv[0], sizeof self - 1);
    if (chdir(GRUBBO_RUN_DIR) != 0) {
        fprintf(stderr, "grubbo_bench: no run directory %s\n", GRUBBO_RUN_DIR);
        return 1;
    }
    // The figures go to the original standard output; the game's progress lines do not.
    const int out = dup(1);
    report = fdopen(out, "w");
    setvbuf(report, nullptr, _IOLBF, 0);
    __gnu_cxx::stdio_filebuf<char> buf(report, std::ios::out);
    std::ostream figures(&buf);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);

    // Repetitions of the benchmarks run in a random order, so a burst of load from elsewhere
    // spreads over all of them rather than skewing one figure.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (allegro_init() != 0 || install_allegro_gl() != 0) {
        fprintf(stderr, "grubbo_bench: cannot start Allegro (is DISPLAY set?)\n");
        return 1;
    }
    text_install();
    set_window_title("Grubbo the Hog benchmark");
    get_video_info();
    // The window at scale 1 whatever the desktop, as the bare window is, with the game's thread
    // count for it, measured first where none is kept: the game, the bare window and this
    // process then draw alike.
    display_scale_choice = 1;
    measure_rasteriser(800, 600);
    rasteriser_choose(800, 600);
    const auto setupStart = std::chrono::steady_clock::now();
    display_fullscreen = setup_screen(false);
    first_setup_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count();
    install_keyboard();
    level = new Level();
    if (argc > 3 && strcmp(argv[1], "--frames") == 0)
        return count_frames(atoi(argv[2]), atoi(argv[3]), argc > 4 ? argv[4] : nullptr);
    if (argc > 2 && strcmp(argv[1], "--display-changes") == 0)
        return display_changes(atoi(argv[2]));

    Collector collector;
    collector.SetOutputStream(&figures);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    figures.flush();
    summary(collector);
    scenery_query_figures();
    paced_figures(self);
    leveltool_figures();
    delete level;
    level = nullptr;
    // The benchmark's own window closed first: a game window opening over its last picture
    // would seem to show the title before drawing anything.
    release_fonts();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    process_figures(self);
    return 0;
}

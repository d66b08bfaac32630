#include "platform/Rasteriser.h"

#include <GL/glx.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"
#include "platform/SafeFile.h"

namespace {

// What rasteriser_choose decided, for the background measurement.
int chosen_w = 0, chosen_h = 0;
bool measured = true; // a count was kept for the size, or the player set one

constexpr int PROBE_WARM_UP = 5; // frames: the first ones compile the driver's shaders
constexpr int PROBE_FRAMES = 40;
constexpr int PROBE_ROUNDS = 3;
constexpr double PROBE_PERIOD_MS = 1000.0 / 60; // the rate the game paces to where unknown

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One frame like the game's at w x h: the sky cleared, the hills as a strip of thin triangles
// four pixels a column, a dozen pictures blended over them, a line of text's worth of glyphs.
void probe_frame(int w, int h, GLuint texture) {
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(60, 160, 40);
    glBegin(GL_TRIANGLE_STRIP);
    for (int x = 0; x <= w; x += 4) {
        glVertex2i(x, h / 2 + (x / 4 % 24));
        glVertex2i(x, h);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3ub(255, 255, 255);
    glBegin(GL_QUADS);
    auto quad = [](int x, int y, int s) {
        glTexCoord2f(0, 0);
        glVertex2i(x, y);
        glTexCoord2f(1, 0);
        glVertex2i(x + s, y);
        glTexCoord2f(1, 1);
        glVertex2i(x + s, y + s);
        glTexCoord2f(0, 1);
        glVertex2i(x, y + s);
    };
    for (int i = 0; i < 12; i++)
        quad(i * w / 12, h / 3 + (i * 37) % (h / 4), 128);
    for (int i = 0; i < 60; i++)
        quad(20 + i * 12, 20, 14);
    glEnd();
}

// In a process of its own (the driver reads the count once per process): draws off screen
// with `threads` drawing threads and writes "threads cpu wall renderer" to fd. False where
// no context could be made.
bool probe(int threads, int w, int h, int fd) {
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
    if (!visual)
        return false;
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, visual->screen), visual->visual, AllocNone);
    // Never mapped: nothing shows, and the driver draws and swaps all the same.
    const Window win =
        XCreateWindow(dpy, RootWindow(dpy, visual->screen), 0, 0, unsigned(w), unsigned(h), 0,
                      visual->depth, InputOutput, visual->visual, CWColormap, &wa);
    GLXContext ctx = glXCreateContext(dpy, visual, nullptr, True);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx))
        return false;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = (i % 7 == 0 ? 0u : 0xff000000u) | uint32_t(i * 2654435761u & 0xffffffu);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (int i = 0; i < PROBE_WARM_UP; i++) {
        probe_frame(w, h, texture);
        glXSwapBuffers(dpy, win);
    }
    glFinish();
    const double cpu0 = process_cpu_ms();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < PROBE_FRAMES; i++) {
        probe_frame(w, h, texture);
        glXSwapBuffers(dpy, win);
    }
    glFinish();
    const double cpu = (process_cpu_ms() - cpu0) / PROBE_FRAMES;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0)
            .count() /
        PROBE_FRAMES;
    char line[256];
    const int n = snprintf(line, sizeof line, "%d %.3f %.3f %s\n", threads, cpu, wall,
                           renderer ? renderer : "unknown");
    return write(fd, line, size_t(std::min<int>(n, int(sizeof line) - 1))) > 0;
}

// Runs one probe in a child process; false where it drew nothing. `renderer` gets the driver.
bool probe_in_child(int threads, int w, int h, RasteriserProbe& out, std::string& renderer) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        _exit(probe(threads, w, h, fds[1]) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; pid > 0 && (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    std::istringstream in(text);
    if (!(in >> out.threads >> out.cpuMs >> out.wallMs))
        return false;
    std::getline(in >> std::ws, renderer);
    return true;
}

} // namespace

int rasteriser_pick(const std::vector<RasteriserProbe>& probes, double periodMs) {
    // Probes in the order tried, fewest threads first: a count with more threads must save a
    // tenth to be worth them, as the game's lighter frames feel their waking more.
    const RasteriserProbe* best = nullptr;
    for (const RasteriserProbe& p : probes)
        if (p.wallMs <= periodMs * 3 / 4 && (!best || p.cpuMs < best->cpuMs * 0.9))
            best = &p;
    if (!best)
        for (const RasteriserProbe& p : probes)
            if (!best || p.wallMs < best->wallMs)
                best = &p;
    return best ? best->threads : -1;
}

std::vector<int> rasteriser_candidates(int cores) {
    std::vector<int> counts{0};
    for (int n = 1; n < cores; n *= 2)
        counts.push_back(n);
    if (cores >= 1)
        counts.push_back(cores);
    return counts;
}

int rasteriser_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return std::max(1, CPU_COUNT(&set));
}

int rasteriser_kept(const std::string& text, int w, int h, int cores) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int lw, lh, lc, threads;
        if (words >> lw >> lh >> lc >> threads && lw == w && lh == h && lc == cores && threads >= 0)
            return threads;
    }
    return -1;
}

std::string rasteriser_keep(const std::string& text, int w, int h, int cores, int threads) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int lw, lh, lc;
        if (words >> lw >> lh >> lc && lw == w && lh == h && lc == cores)
            continue;
        if (!line.empty())
            out += line + "\n";
    }
    return out + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(cores) + " " +
           std::to_string(threads) + "\n";
}

void rasteriser_choose(int w, int h) {
    chosen_w = w;
    chosen_h = h;
    measured = true;
    if (const char* set = getenv("LP_NUM_THREADS"); set && *set) {
        printf("Rasteriser threads: %s (LP_NUM_THREADS is set).\n", set);
        return;
    }
    const int cores = rasteriser_cores();
    const int kept = rasteriser_kept(read_file(player_file(RASTERISER_FILE)), w, h, cores);
    if (kept < 0) {
        measured = false;
        printf("Rasteriser threads: the driver's own count (%dx%d on %d cores not measured yet).\n",
               w, h, cores);
        return;
    }
    setenv("LP_NUM_THREADS", std::to_string(kept).c_str(), 1);
    printf("Rasteriser threads: %d, measured for %dx%d on %d cores.\n", kept, w, h, cores);
}

void rasteriser_measure_in_background() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (measured || !renderer || !strstr(renderer, "llvmpipe"))
        return;
    measured = true; // once a run
    std::string reason;
    if (!player_dir_ready(reason))
        return; // nowhere to keep it
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return;
    const std::string file = player_file(RASTERISER_FILE);
    const std::string w = std::to_string(chosen_w), h = std::to_string(chosen_h);
    // Twice forked, so the measurement is nobody's child to wait for and outlives no one's
    // interest: it ends by itself.
    const pid_t pid = fork();
    if (pid == 0) {
        if (fork() == 0) {
            setsid();
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setpriority(PRIO_PROCESS, 0, 10);
            execl(exe, exe, "--measure-rasteriser", w.c_str(), h.c_str(), file.c_str(),
                  static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

int rasteriser_measure_main(int w, int h, const char* file) {
    if (w <= 0 || h <= 0)
        return 2;
    const int cores = rasteriser_cores();
    std::vector<RasteriserProbe> probes;
    for (int threads : rasteriser_candidates(cores)) {
        // The least of a few runs: other work on the machine only ever adds to a figure.
        RasteriserProbe p{threads, 1e9, 1e9};
        std::string renderer;
        for (int round = 0; round < PROBE_ROUNDS; round++) {
            RasteriserProbe r{};
            if (probe_in_child(threads, w, h, r, renderer)) {
                p.cpuMs = std::min(p.cpuMs, r.cpuMs);
                p.wallMs = std::min(p.wallMs, r.wallMs);
            }
        }
        if (p.cpuMs >= 1e9)
            continue;
        printf("%d threads: %.2f ms CPU, %.2f ms a frame (%s)\n", p.threads, p.cpuMs, p.wallMs,
               renderer.c_str());
        if (renderer.find("llvmpipe") == std::string::npos)
            return 0; // another driver: the count means nothing to it
        probes.push_back(p);
    }
    const int pick = rasteriser_pick(probes, PROBE_PERIOD_MS);
    if (pick < 0)
        return 1;
    printf("picked %d threads for %dx%d on %d cores\n", pick, w, h, cores);
    const std::string text = rasteriser_keep(read_file(file), w, h, cores, pick);
    std::string reason;
    if (!safefile_write(file, text.data(), text.size(), &reason)) {
        printf("could not keep it in %s: %s\n", file, reason.c_str());
        return 1;
    }
    return 0;
}

#include "platform/Signals.h"

#include <fcntl.h>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
// Left to the system: a core dump where enabled, or the sanitizers' report.
constexpr int system_signals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction noted[std::size(system_signals)];
bool noted_yet = false;

// Only lock-free atomics and write() here: the handler may interrupt any thread mid-call.
std::atomic<int> received{0};
void (*ask_to_end)() = nullptr;
static_assert(std::atomic<int>::is_always_lock_free);

void say(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

void on_signal(int sig) {
    if (received.fetch_add(1) > 0) {
        // Shutdown is already under way and the user insists: die of the signal, as without us.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    say(sig == SIGHUP   ? "Hang-up: ending the game.\n"
        : sig == SIGINT ? "Interrupted: ending the game.\n"
                        : "Terminated: ending the game.\n");
    if (ask_to_end)
        ask_to_end();
}

} // namespace

void signals_start() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as those below it are open.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    signal(SIGPIPE, SIG_IGN);
    for (size_t i = 0; i < std::size(system_signals); i++)
        sigaction(system_signals[i], nullptr, &noted[i]);
    noted_yet = true;
}

void signals_child_defaults() {
    signal(SIGPIPE, SIG_DFL);
}

void signals_install(void (*end_request)()) {
    if (noted_yet)
        for (size_t i = 0; i < std::size(system_signals); i++)
            sigaction(system_signals[i], &noted[i], nullptr);
    ask_to_end = end_request;
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep Allegro's threads (X events, sound mixing) unaware of the signal.
    action.sa_flags = SA_RESTART;
    for (int sig : handled)
        sigaction(sig, &action, nullptr);
}

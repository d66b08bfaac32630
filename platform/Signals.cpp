#include "platform/Signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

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

void signals_install(void (*end_request)()) {
    ask_to_end = end_request;
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep Allegro's threads (X events, sound mixing) unaware of the signal.
    action.sa_flags = SA_RESTART;
    for (int sig : handled)
        sigaction(sig, &action, nullptr);
}

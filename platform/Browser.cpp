#include "platform/Browser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Signals.h"

void browser_open(const char* url) {
    // Double fork: the browser launcher is adopted by init, so no zombie is left behind.
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        if (fork() == 0) {
            signals_child_defaults();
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

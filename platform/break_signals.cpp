/*
 * Installs signal handlers that pass a break to one process-wide action.
 */
#include "break_signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

void (*BreakAction)() = nullptr;

void OnBreak(int) {
    // Comes first so that a Ctrl-C during the action cannot interrupt it.
    IgnoreBreaks();
    BreakAction();
}

} // namespace

void OnBreakSignals(void (*action)()) {
    // Set before the handlers are installed, since a signal may arrive right after the first
    // OnSignal.
    BreakAction = action;
    OnSignal(SIGINT, OnBreak);
    OnSignal(SIGTERM, OnBreak);
    OnSignal(SIGHUP, OnBreak);
}

void KeepRunningPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void OnSignal(int signal, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
}

void IgnoreBreaks() { std::signal(SIGINT, SIG_IGN); }

void WriteInSignal(const char *text) {
    ssize_t r = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)r;
}

} // namespace platform

#include "engine/core/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace eng::QuitSignals {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void Mark(int signal) {
    received = signal;
}

void Set(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns, so the loop sees the request at once.
    action.sa_flags = 0;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

} // namespace

void Catch() {
    Set(Mark);
}

void EndAtOnce() {
    Set(SIG_DFL);
}

int Received() {
    return received;
}

} // namespace eng::QuitSignals

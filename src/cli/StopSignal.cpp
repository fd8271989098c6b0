// SPDX-License-Identifier: MIT
#include "cli/StopSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// Lock-free, so touching them in the handler is safe.
std::atomic<int> g_count{0};
std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};
static_assert(std::atomic<int>::is_always_lock_free);

// The write may change errno, so it is restored for the code the signal interrupted.
extern "C" void OnStopSignal(int number) {
    const int saved = errno;
    g_signal.store(number);
    g_count.fetch_add(1);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

bool StopSignal::Install() {
    // A non-blocking pipe keeps the handler from hanging when the pipe is full and lets the drain
    // loop in Wait end once it is empty. It is created before the handlers are set, and a repeated
    // Install reuses it.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, nullptr) != 0) return false;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) return false;
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

int StopSignal::Count() {
    return g_count.load();
}

int StopSignal::LastSignal() {
    return g_signal.load();
}

// Without a pipe, poll watches no descriptor and simply sleeps. A signal that came before the call
// has left its byte, so Wait returns at once.
void StopSignal::Wait(std::chrono::milliseconds timeout) {
    pollfd fd = {g_pipe[0], POLLIN, 0};
    if (::poll(&fd, g_pipe[0] < 0 ? 0 : 1, static_cast<int>(timeout.count())) > 0) {
        char buffer[64];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
    }
}

#include "cli/Interrupt.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

volatile std::sig_atomic_t g_requested = 0;
// Self-pipe: the handler writes a byte, which wakes the thread's event
// dispatching where the engine waits (only async-signal-safe calls in the handler).
int g_pipe[2] = {-1, -1};

void OnInterrupt(int) {
    g_requested = 1;
    if (g_pipe[1] >= 0) {
        const char byte = 'i';
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    }
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

void InstallInterrupt() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "no wake-up pipe for Ctrl-C; a stop waits for the next network event";
        g_pipe[0] = g_pipe[1] = -1;
    } else {
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buffer[16];
            while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
            }
        });
    }
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() {
    return g_requested != 0;
}

} // namespace cli

#include <signal.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "engine/app/Host.h"
#include "engine/core/Log.h"

namespace engine::host {

namespace {

// SIGINT / SIGTERM / SIGHUP (a closed terminal): the handler only records the signal; the frame
// loop turns it into a quit, so the quit hooks run (and the game saves) as for a closed window.
// SA_RESETHAND: a second signal is not caught again. SIGPIPE (a log pipe whose reader went away) is
// ignored for the run: the failing write reports EPIPE where it happens instead of ending the process.
volatile sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
    g_signal = signal;
}

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

class SignalQuit {
public:
    SignalQuit() {
        g_signal = 0;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
            sigaction(kQuitSignals[i], &action, &_old[i]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &_oldPipe);
    }
    ~SignalQuit() {
        for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
            sigaction(kQuitSignals[i], &_old[i], nullptr);
        sigaction(SIGPIPE, &_oldPipe, nullptr);
    }
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

private:
    struct sigaction _old[std::size(kQuitSignals)]{}, _oldPipe{};
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): one signature with the web host, which keeps them
int Run(RunSteps steps) {
    const SignalQuit signals;  // before the platform starts: the window layer then keeps these handlers
    if (steps.start()) {
        while (true) {
            if (g_signal != 0) {
                Log::Info(std::string("App: ") + SignalName(g_signal) + " received; quitting");
                break;
            }
            if (!steps.frame()) break;
        }
    }
    return steps.stop();
}

bool PacesFrames() {
    return false;
}

bool ReportsVisibility() {
    return false;
}

void Install() {}

void ReportGameState(const char*, int) {}

}  // namespace engine::host

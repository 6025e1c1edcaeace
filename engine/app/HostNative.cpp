#include <signal.h>

#include <string>

#include "engine/app/Host.h"
#include "engine/core/Log.h"

namespace engine::host {

namespace {

// SIGINT / SIGTERM: the handler only records the signal; the frame loop turns it into a quit, so
// the quit hooks run as for a closed window. SA_RESETHAND: a second signal is not caught again.
volatile sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
    g_signal = signal;
}

class SignalQuit {
public:
    SignalQuit() {
        g_signal = 0;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &_oldInt);
        sigaction(SIGTERM, &action, &_oldTerm);
    }
    ~SignalQuit() {
        sigaction(SIGINT, &_oldInt, nullptr);
        sigaction(SIGTERM, &_oldTerm, nullptr);
    }
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

private:
    struct sigaction _oldInt {
    }, _oldTerm{};
};

}  // namespace

int Run(RunSteps steps) {
    const SignalQuit signals;  // before the platform starts: the window layer then keeps these handlers
    if (steps.start()) {
        while (true) {
            if (g_signal != 0) {
                const char* name = g_signal == SIGINT ? "SIGINT" : "SIGTERM";
                Log::Info(std::string("App: ") + name + " received; quitting");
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

void Install() {}

void ReportGameState(const char*, int) {}

}  // namespace engine::host

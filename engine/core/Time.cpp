#include "engine/core/Time.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {

// Weight of the newest frame in the smoothed delta: after 5 frames at a new rate the average has
// moved ~76% of the way, which is fast enough for frame-rate displays and damps single spikes.
constexpr float kSmoothing = 0.25f;

struct TimeState {
    bool virtualClock = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    float unscaledDt = 0.0f;
    float dt = 0.0f;
    float smoothDt = 0.0f;
    bool smoothPrimed = false;  // the first frame seeds the average instead of blending towards it
    double time = 0.0;          // scaled, summed in double so long runs keep sub-millisecond precision
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    long frameCount = 0;
    int targetFrameRate = -1;
    bool inFixed = false;
};

TimeState& State() {
    static TimeState state;
    return state;
}

}  // namespace

float Time::DeltaTime() {
    return State().inFixed ? kFixedDeltaTime : State().dt;
}
float Time::UnscaledDeltaTime() {
    return State().unscaledDt;
}
float Time::SmoothDeltaTime() {
    return State().smoothDt;
}
float Time::TimeSinceStart() {
    return static_cast<float>(State().time);
}
double Time::UnscaledTimeSinceStart() {
    return State().unscaledTime;
}

double Time::RealtimeSinceStartup() {
    const TimeState& s = State();
    if (s.virtualClock) return s.unscaledTime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
}

float Time::TimeScale() {
    return State().timeScale;
}

void Time::SetTimeScale(float scale) {
    // NaN would poison every later time value; treat it like any other impossible scale.
    State().timeScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

long Time::FrameCount() {
    return State().frameCount;
}
int Time::TargetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    State().targetFrameRate = fps > 0 ? fps : -1;
}
bool Time::InFixedStep() {
    return State().inFixed;
}

void Time::Reset(bool virtualClock) {
    TimeState& s = State();
    s = TimeState{};
    s.virtualClock = virtualClock;
}

bool Time::IsVirtualClock() {
    return State().virtualClock;
}

void Time::BeginFrame(double unscaledDt) {
    TimeState& s = State();
    // A clock that went backwards or a garbage value must not run time in reverse.
    if (!std::isfinite(unscaledDt) || unscaledDt < 0.0) unscaledDt = 0.0;
    s.unscaledDt = static_cast<float>(unscaledDt);
    s.dt = static_cast<float>(unscaledDt * s.timeScale);
    s.unscaledTime += unscaledDt;
    s.time += unscaledDt * s.timeScale;
    if (!s.smoothPrimed) {
        s.smoothDt = s.dt;
        s.smoothPrimed = true;
    } else {
        s.smoothDt += (s.dt - s.smoothDt) * kSmoothing;
    }
}

void Time::EndFrame() {
    ++State().frameCount;
}
void Time::SetInFixedStep(bool inFixed) {
    State().inFixed = inFixed;
}

}  // namespace engine

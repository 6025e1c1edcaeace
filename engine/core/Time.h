// Frame time. One clock per run: the real clock in play, or a virtual clock advanced by a fixed
// frame time (--fixed-dt, tests), in which case "real time" follows the virtual clock too so runs
// are reproducible. The app loop drives it; game code only reads.
#pragma once

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;  // seconds per physics step

    static float DeltaTime();            // scaled seconds of this frame (the fixed step inside FixedUpdate)
    static float UnscaledDeltaTime();    // seconds of this frame, ignoring the time scale
    static float SmoothDeltaTime();      // DeltaTime smoothed over recent frames
    static float TimeSinceStart();       // scaled seconds since the run started ("time")
    static double RealtimeSinceStartup();// seconds since start, unaffected by the time scale
    static float TimeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static float FixedDeltaTime() { return kFixedDeltaTime; }
    static long FrameCount();            // frames completed before this one (0 during the first)
    static int TargetFrameRate();        // -1: uncapped
    static void SetTargetFrameRate(int fps);
    static bool InFixedStep();           // true while FixedUpdate and physics run

    // ---- driven by the app loop --------------------------------------------------------------
    // Resets every counter; `virtualClock` makes RealtimeSinceStartup follow the frame times.
    static void Reset(bool virtualClock);
    static bool IsVirtualClock();
    // Starts a new frame that lasted `unscaledDt` seconds (the real elapsed time, or the fixed dt).
    static void BeginFrame(double unscaledDt);
    static void EndFrame();  // advances FrameCount
    static void SetInFixedStep(bool inFixed);
};

}  // namespace engine

// Frame time. One clock per run: the real clock in play, or a virtual clock advanced by a fixed
// frame time (--fixed-dt, tests), in which case "real time" follows the virtual clock too so runs
// are reproducible. The app loop drives it; game code only reads.
//
// Decisions:
// - A frame's times are fixed when it begins: TimeSinceStart() includes this frame's DeltaTime(),
//   and stays put for the rest of the frame.
// - The time scale scales DeltaTime, SmoothDeltaTime and TimeSinceStart; the unscaled and real
//   values ignore it, so a paused game (scale 0) still sees real time pass.
// - SmoothDeltaTime is an exponential average of DeltaTime (newest frame weighs 1/4): it follows
//   a change of frame rate within a few frames and damps a single slow frame.
// - The app loop accumulates scaled time for the fixed steps and brackets each step with
//   SetInFixedStep; inside, DeltaTime() is the fixed step.
// - Negative or non-finite frame times count as 0; clamping long stalls is the app loop's choice.
#pragma once

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;  // seconds per physics step

    static float DeltaTime();          // scaled seconds of this frame (the fixed step inside FixedUpdate)
    static float UnscaledDeltaTime();  // seconds of this frame, ignoring the time scale
    static float SmoothDeltaTime();    // DeltaTime smoothed over recent frames
    static float TimeSinceStart();     // scaled seconds since the run started ("time")
    static double UnscaledTimeSinceStart();  // sum of the unscaled frame times, this frame included
    static double RealtimeSinceStartup();    // seconds since Reset, unaffected by the time scale; read
                                             // live from the steady clock, or UnscaledTimeSinceStart()
                                             // under a virtual clock
    static float TimeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0 (NaN counts as 0)
    static float FixedDeltaTime() { return kFixedDeltaTime; }
    static long FrameCount();                 // frames completed before this one (0 during the first)
    static int TargetFrameRate();             // -1: uncapped
    static void SetTargetFrameRate(int fps);  // values <= 0 mean uncapped
    static bool InFixedStep();                // true while FixedUpdate and physics run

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

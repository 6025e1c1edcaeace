// Records what the platform feeds into Input, frame by frame, as an InputScript: a windowed session
// recorded with --record FILE replays headless with --input FILE.
//
// Decisions:
// - Entries are stamped with the frame's start time by default, so a replay with a different frame
//   time (--fixed-dt) still presses at the same moment of game time; Stamp::Frame keeps exact
//   frame indices instead, for replays at the recorded frame rate.
// - Consecutive moves within a frame collapse into the last one: Input only sees where the pointer
//   ended and how far it went, and both survive the merge. This keeps motion-heavy sessions small.
// - When recording to a file, each frame's lines are written and flushed when the next frame begins,
//   so a crash loses at most the frame in progress.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/InputScript.h"

namespace engine {

class InputRecorder {
public:
    enum class Stamp { Time, Frame };

    explicit InputRecorder(Stamp stamp = Stamp::Time) : _stamp(stamp) {}
    ~InputRecorder() { Stop(); }
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts observing Input (replacing any other observer), keeping the entries in memory.
    void Start();
    // The same, and streams the lines to `path` (truncated), after a comment line with `note` when
    // one is given (the app says there how the run can be replayed exactly). False, with `error`
    // set, when the file cannot be opened; nothing is started then.
    bool Start(const std::filesystem::path& path, std::string* error = nullptr, const std::string& note = {});
    // Stops observing and writes out what is left. Safe to call twice.
    void Stop();
    bool Recording() const { return _recording; }

    // Stamps the events fed from now on; call once per frame, after Input::BeginFrame.
    void BeginFrame(long frameIndex, double timeSinceStart);
    // What the Input observer calls; the platform may call it directly when not going through Input.
    void Record(const InputEvent& event);

    const InputScript& Script() const { return _script; }

private:
    void Flush();

    Stamp _stamp;
    bool _recording = false;
    long _frame = 0;
    double _time = 0.0;
    size_t _frameStart = 0;  // first entry of the current frame
    size_t _written = 0;     // entries already in the file
    std::ofstream _out;
    InputScript _script;
};

}  // namespace engine

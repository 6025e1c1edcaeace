// Plays an InputScript into Input: called once per frame, after Input::BeginFrame, it applies the
// events that have come due. Events whose frame or time was skipped (the source was not called
// for a while) are applied late rather than lost.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/InputScript.h"

namespace engine {

class ScriptedInputSource {
public:
    // Times within this many seconds before a frame's start count as due in that frame, so a
    // "time": 1.5 line lands in the frame that starts at 1.5 even when the sum of frame times
    // comes out a rounding error short.
    static constexpr double kTimeTolerance = 1e-5;

    explicit ScriptedInputSource(InputScript script);

    // Applies the events due in frame `frameIndex`, which started `timeSinceStart` seconds after
    // the run began (the app passes Time::UnscaledTimeSinceStart()). Returns how many it applied.
    int Feed(long frameIndex, double timeSinceStart);

    bool Finished() const { return Remaining() == 0; }
    size_t Remaining() const;
    const InputScript& Script() const { return _script; }

private:
    InputScript _script;
    std::vector<size_t> _byFrame;  // entry indices ordered by frame, file order within a frame
    std::vector<size_t> _byTime;   // entry indices ordered by time, file order for equal times
    size_t _nextFrame = 0;         // cursor into _byFrame
    size_t _nextTime = 0;          // cursor into _byTime
};

}  // namespace engine

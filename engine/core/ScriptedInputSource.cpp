/*
 * Splits the script's entries into one index list ordered by frame and one ordered by time, then
 * walks each with its own cursor as frames arrive. The cursors only move forward, so an entry is
 * applied once. Feed collects what both lists release and passes those events to Input in script
 * order.
 */
#include "engine/core/ScriptedInputSource.h"

#include <algorithm>

#include "engine/core/Input.h"

namespace engine {

ScriptedInputSource::ScriptedInputSource(InputScript script) : _script(std::move(script)) {
    const auto& entries = _script.Entries();
    for (size_t i = 0; i < entries.size(); ++i) (entries[i].ByFrame() ? _byFrame : _byTime).push_back(i);
    std::stable_sort(_byFrame.begin(), _byFrame.end(),
                     [&](size_t a, size_t b) { return entries[a].frame < entries[b].frame; });
    std::stable_sort(_byTime.begin(), _byTime.end(),
                     [&](size_t a, size_t b) { return entries[a].time < entries[b].time; });
}

int ScriptedInputSource::Feed(long frameIndex, double timeSinceStart) {
    const auto& entries = _script.Entries();
    std::vector<size_t> due;
    // With entries at frames 3 and 5 and calls for frames 2 and 6, the first call stops at 3 and
    // the second releases both.
    while (_nextFrame < _byFrame.size() && entries[_byFrame[_nextFrame]].frame <= frameIndex)
        due.push_back(_byFrame[_nextFrame++]);
    while (_nextTime < _byTime.size() && entries[_byTime[_nextTime]].time <= timeSinceStart + kTimeTolerance)
        due.push_back(_byTime[_nextTime++]);
    // Frame- and time-scheduled lines due together keep the order they have in the file.
    std::sort(due.begin(), due.end());
    for (size_t i : due) Input::Apply(entries[i].event);
    return static_cast<int>(due.size());
}

size_t ScriptedInputSource::Remaining() const {
    return (_byFrame.size() - _nextFrame) + (_byTime.size() - _nextTime);
}

}  // namespace engine

/*
 * Collects observed input events into a script and optionally streams them to a file. Record
 * appends or merges entries, stamped with the frame or time last given to BeginFrame, and Flush
 * writes the entries from _written onwards. Stop detaches the observer before the final flush.
 */
#include "engine/core/InputRecorder.h"

#include <cstring>

#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace engine {

void InputRecorder::Start() {
    // The lambda holds `this`, so the observer must be gone before the recorder is; the destructor
    // ensures that through Stop.
    Input::SetObserver([this](const InputEvent& e) { Record(e); });
    _recording = true;
}

bool InputRecorder::Start(const std::filesystem::path& path, std::string* error, const std::string& note) {
    _out = std::ofstream(path, std::ios::out | std::ios::trunc);
    if (!_out) {
        const std::string what =
            path.string() + ": cannot write the input recording: " + std::strerror(errno);
        if (error) *error = what;
        Log::Error(what);
        return false;
    }
    _out << "# input recorded frame by frame; replay with --input\n";
    if (!note.empty()) _out << "# " << note << '\n';
    _out.flush();
    _written = _script.Entries().size();  // anything recorded before belongs to the earlier session
    Start();
    return true;
}

void InputRecorder::Stop() {
    // The check keeps a recorder that is not recording from removing an observer someone else has
    // set.
    if (_recording) Input::SetObserver({});
    _recording = false;
    Flush();
    if (_out.is_open()) _out.close();
}

void InputRecorder::BeginFrame(long frameIndex, double timeSinceStart) {
    // Writing waits until the frame is over because Record may still change the last entry while
    // moves are merging.
    Flush();
    _frame = frameIndex;
    _time = timeSinceStart;
    _frameStart = _script.Entries().size();
}

void InputRecorder::Record(const InputEvent& event) {
    auto& entries = _script.Entries();
    // Moves to 10, 20 and 30 leave one entry at 30. A press in between ends the run, and
    // _frameStart stops a merge into the previous frame's move.
    if (event.kind == InputEvent::Kind::PointerMove && entries.size() > _frameStart &&
        entries.back().event.kind == InputEvent::Kind::PointerMove) {
        entries.back().event.position = event.position;
        return;
    }
    _script.Add(_stamp == Stamp::Frame ? InputScript::AtFrame(_frame, event)
                                       : InputScript::AtTime(_time, event));
}

void InputRecorder::Flush() {
    const auto& entries = _script.Entries();
    if (!_out.is_open()) {
        _written = entries.size();
        return;
    }
    for (; _written < entries.size(); ++_written) _out << InputScript::FormatLine(entries[_written]) << '\n';
    _out.flush();
    if (!_out) {
        Log::Error("input recording: writing failed; the recording stops here");
        _out.close();
    }
}

}  // namespace engine

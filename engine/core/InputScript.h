// A script of timed input: what a player's pointer and keys did, for tests, the autoplay bot and
// replays of recorded sessions (--input FILE, written by --record FILE).
//
// The text holds one JSON object per line; blank lines and lines starting with '#' are skipped:
//   {"frame": 30, "pointer": "down", "x": 270, "y": 480}
//   {"time": 1.5, "pointer": "move", "x": 300, "y": 400}
//   {"frame": 40, "pointer": "up", "x": 300, "y": 400, "button": 0}
//   {"frame": 90, "key": "down", "name": "F1"}
// - "frame" (whole number >= 0): applied in the frame with that index (frame 0 is the first).
// - "time" (seconds >= 0 since the run started): applied in the first frame whose start time is
//   at or after it. Each line has exactly one of the two.
// - "pointer": "down" | "move" | "up" with "x", "y" in window pixels, origin bottom-left, +Y up
//   (as Input reports them); "button" 0..2, default 0 (the primary button and touch).
// - "key": "down" | "up" with "name" a key name as KeyCodeFromName reads it.
// Events due in the same frame are applied in the order of the file. Unknown fields are errors, so
// a misspelt "frmae" is caught instead of silently running the event at the wrong moment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InputEvent.h"

namespace engine {

class InputScript {
public:
    struct Entry {
        long frame = -1;   // frame index, or -1 when scheduled by time
        double time = -1;  // seconds since start, or -1 when scheduled by frame
        InputEvent event;
        int line = 0;  // 1-based line of the source; 0 for entries made in code

        bool ByFrame() const { return frame >= 0; }
        // Same schedule and event; where it came from does not matter.
        friend bool operator==(const Entry& a, const Entry& b) {
            return a.frame == b.frame && a.time == b.time && a.event == b.event;
        }
    };

    struct ParseResult;  // below: it holds an InputScript

    static ParseResult Parse(std::string_view text, std::string_view sourceName);
    // Reads and parses a file; a missing, unreadable or non-regular file (a directory, a FIFO) is an
    // error, and so is one larger than kMaxFileBytes (far more than any recording).
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    static ParseResult Load(const std::filesystem::path& path);

    static Entry AtFrame(long frame, const InputEvent& event) { return {frame, -1, event, 0}; }
    static Entry AtTime(double time, const InputEvent& event) { return {-1, time, event, 0}; }

    void Add(const Entry& entry) { _entries.push_back(entry); }
    const std::vector<Entry>& Entries() const { return _entries; }
    std::vector<Entry>& Entries() { return _entries; }

    // The line Parse reads back to the same entry (numbers written in their shortest exact form).
    static std::string FormatLine(const Entry& entry);
    std::string ToText() const;  // every entry, one line each

private:
    std::vector<Entry> _entries;
};

struct InputScript::ParseResult {
    std::optional<InputScript> script;
    std::string error;  // "<source>:<line>: <what was wrong>" when script is empty
    explicit operator bool() const { return script.has_value(); }
};

}  // namespace engine

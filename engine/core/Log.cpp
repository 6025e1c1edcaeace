/*
 * Routes each log line to stderr, an optional file and the registered sinks, all held in one
 * process-wide state. The level helpers end in Write, which formats once under the mutex for the
 * two text outputs, then hands the unformatted line to the sinks with the mutex released.
 * ScopedLogCapture plugs into that state: it registers its own sink and, when quiet, raises a
 * depth counter that holds back stderr but not the file.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;  // the game is single-threaded; the lock keeps stray helper threads safe
    bool toStderr = true;
    // Number of quiet captures alive: two nested ones take it 0, 1, 2 and back, and stderr resumes
    // only at 0.
    int quietDepth = 0;
    std::ofstream file;
    std::vector<LogSink*> sinks;
};

// Built on the first call, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::string Format(const LogLine& line) {
    std::string out = "[";
    out += LevelName(line.level);
    out += "] ";
    out += line.text;
    if (!line.context.empty()) {
        out += " (";
        out += line.context;
        out += ")";
    }
    return out;
}

}  // namespace

void CaptureSink::Write(const LogLine& line) {
    _lines.push_back(line);
}

bool CaptureSink::Contains(std::string_view text, LogLevel level) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

bool CaptureSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line holding `text` twice adds 1. An empty `text` matches every
// line.
int CaptureSink::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.text.find(text) != std::string::npos;
    }));
}

void Log::Info(std::string_view text, std::string_view context) {
    Write(LogLevel::Info, text, context);
}
void Log::Warning(std::string_view text, std::string_view context) {
    Write(LogLevel::Warning, text, context);
}
void Log::Error(std::string_view text, std::string_view context) {
    Write(LogLevel::Error, text, context);
}

void Log::Write(LogLevel level, std::string_view text, std::string_view context) {
    LogState& s = State();
    const LogLine line{level, std::string(text), std::string(context)};
    std::vector<LogSink*> sinks;
    {
        std::lock_guard lock(s.mutex);
        if ((s.toStderr && s.quietDepth == 0) || s.file.is_open()) {
            const std::string formatted = Format(line);
            if (s.toStderr && s.quietDepth == 0) std::fprintf(stderr, "%s\n", formatted.c_str());
            if (s.file.is_open()) {
                s.file << formatted << '\n';
                // Flushed per line, so what was logged before a crash has already left the
                // process.
                s.file.flush();
            }
        }
        // Copied because the mutex is not recursive: a sink whose Write logs, or adds or removes a
        // sink, would deadlock if called under the lock.
        sinks = s.sinks;
    }
    for (LogSink* sink : sinks) sink->Write(line);
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

bool Log::OpenFile(const std::string& path) {
    std::lock_guard lock(State().mutex);
    // Assigning a new stream also closes a file that was open before.
    State().file = std::ofstream(path, std::ios::out | std::ios::trunc);
    return State().file.is_open();
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

void Log::AddSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

ScopedLogCapture::ScopedLogCapture(bool quiet) : _quiet(quiet) {
    if (_quiet) {
        std::lock_guard lock(State().mutex);
        ++State().quietDepth;
    }
    Log::AddSink(&_sink);
}

ScopedLogCapture::~ScopedLogCapture() {
    // Unregistered before the member _sink is destroyed, so the list keeps no dangling pointer.
    Log::RemoveSink(&_sink);
    if (_quiet) {
        std::lock_guard lock(State().mutex);
        --State().quietDepth;
    }
}

}  // namespace engine

// Engine log: info, warning and error lines, each a text and an optional context (the name of
// the object it concerns). Lines go to every installed sink; by default stderr, plus the file
// given with --log-file. Tests install a CaptureSink to read what was logged.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::string context;  // name of the object the line is about; empty when none
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Keeps every line in memory; for tests.
class CaptureSink final : public LogSink {
public:
    void Write(const LogLine& line) override;
    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view text, LogLevel level) const;  // any line of `level` containing `text`
    bool Contains(std::string_view text) const;                  // any level
    int Count(std::string_view text) const;                      // lines containing `text`
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
};

class Log {
public:
    static void Info(std::string_view text, std::string_view context = {});
    static void Warning(std::string_view text, std::string_view context = {});
    static void Error(std::string_view text, std::string_view context = {});
    static void Write(LogLevel level, std::string_view text, std::string_view context = {});

    // stderr output is on by default; headless tools may turn it off.
    static void SetStderr(bool enabled);
    // Appends lines to `path` (truncated when opened). Returns false when the file cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    static void AddSink(LogSink* sink);  // not owned; remove before it dies
    static void RemoveSink(LogSink* sink);
};

// Installs a CaptureSink for its lifetime (and silences stderr meanwhile when asked).
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(bool quiet = true);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink& sink() { return _sink; }
    const CaptureSink* operator->() const { return &_sink; }

private:
    CaptureSink _sink;
    bool _quiet;
};

}  // namespace engine

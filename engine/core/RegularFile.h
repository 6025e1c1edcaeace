// Files that must be ordinary files (settings, event logs, recordings). Opening a FIFO for reading
// or appending blocks until another process opens its other end, and a device or a huge file can
// stall or exhaust the game: these helpers open without blocking (O_NONBLOCK), check the kind with
// fstat before any read or write, and refuse a file larger than the caller's limit unread. Every
// refusal comes with a message naming the path and the real cause.
#pragma once

#include <cstddef>
#include <string>

namespace engine::RegularFile {

enum class ReadResult { Ok, Missing, Failed };

// Reads all of `path` into `bytes`. Missing: there is no file (nothing else is set). Failed: `error`
// says why ("... is a FIFO, not a regular file", "... holds N bytes, more than M", errno text).
ReadResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error);

// Opens `path` for appending, creating it (mode 0644) when missing. The descriptor (blocking again,
// close-on-exec), or -1 with `error` set when it cannot be opened or is not a regular file.
int OpenAppend(const std::string& path, std::string& error);

// Writes all of `text` to `fd`, retrying short writes and interrupts. False with `error` (errno
// text: a full disk, EPIPE...) otherwise.
bool WriteAll(int fd, const std::string& text, std::string& error);

// "a FIFO", "a directory", "a character device"...: what a non-regular st_mode is, for messages.
std::string KindName(unsigned mode);

}  // namespace engine::RegularFile

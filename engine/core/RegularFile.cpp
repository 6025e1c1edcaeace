/*
 * Reads whole files and appends to them through raw POSIX descriptors, accepting regular files
 * only. ReadAll and OpenAppend both open first and then pass the descriptor to CheckRegular, so
 * the kind and size come from the file actually opened, not from a path that could change in
 * between. ReadAll closes its descriptor itself, while OpenAppend hands it to the caller, who can
 * then pass it to WriteAll.
 */
#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::RegularFile {
namespace {

// Closes ReadAll's descriptor on each way out, including an exception from resizing the buffer.
struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

// fstat, then the kind check; clears O_NONBLOCK so reads and writes behave as usual.
bool CheckRegular(int fd, const std::string& path, std::string& error, off_t* size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "cannot inspect " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + " is " + KindName(info.st_mode) + ", not a regular file";
        return false;
    }
    // F_SETFL replaces the status flags as a set, so the current ones are fetched first; otherwise
    // O_APPEND from OpenAppend would be lost.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size != nullptr) *size = info.st_size;
    return true;
}

}  // namespace

std::string KindName(unsigned mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a file";
}

ReadResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is not a directory, as with a/b where a is a plain
        // file.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;  // no such file can be there
        error = "cannot open " + path + ": " + std::strerror(errno);
        return ReadResult::Failed;
    }
    Closer closer{fd};
    off_t size = 0;
    if (!CheckRegular(fd, path, error, &size)) return ReadResult::Failed;
    // The limit is inclusive: with maxBytes 100, a file of 100 bytes is read and one of 101 is
    // refused.
    if (static_cast<unsigned long long>(size) > maxBytes) {
        error = path + " holds " + std::to_string(size) + " bytes, more than any real one (at most " +
                std::to_string(maxBytes) + ")";
        return ReadResult::Failed;
    }
    // The size is fixed here, so bytes appended during the loop are not picked up and the limit
    // still holds.
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return ReadResult::Failed;
        }
        if (n == 0) break;  // shrank while read: what is there
        done += static_cast<std::size_t>(n);
    }
    // Cuts the zero-filled tail after an early end: 100 bytes expected and 60 read leaves 60.
    bytes.resize(done);
    return ReadResult::Ok;
}

int OpenAppend(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-blocking open for writing with ENXIO.
        error = errno == ENXIO ? path + " is a FIFO, not a regular file"
                               : "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (!CheckRegular(fd, path, error, nullptr)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::string& text, std::string& error) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        // A short write moves the offset: 4 of 10 bytes written means the next call sends the
        // remaining 6. After an error, the earlier part stays written.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace engine::RegularFile

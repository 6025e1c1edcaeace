#include "shared/SaveUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/DataSync.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RegularFile.h"

namespace Vortell {
namespace {

// A reference to a function-local static, so callers can both test and set the flag, and it is
// initialised on first use.
bool& FolderChecked() {
    static bool checked = false;
    return checked;
}

// Names whose file could not be read this run; the next save of each moves that file aside first.
std::set<std::string, std::less<>>& Unreadable() {
    // The transparent comparator lets WriteFile look up a string_view without building a string.
    static std::set<std::string, std::less<>> names;
    return names;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Writes all of `bytes` to `fd`, retrying short writes and interrupts.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again. On
            // other errors errno is left as it is for the caller to pick up.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string SaveUtility::GetFolder() {
    // kFolderName begins with a slash, so no separator is added here.
    return engine::Paths::PersistentDataPath() + std::string(kFolderName);
}

std::string SaveUtility::GetPath(std::string_view name) {
    return GetFolder() + "/" + std::string(name);
}

void SaveUtility::CheckFolder() {
    if (FolderChecked()) return;
    // Set before the attempt, so a failed creation is logged once and not repeated on each access;
    // WriteFile has its own recovery for a missing folder.
    FolderChecked() = true;
    const std::string folder = GetFolder();
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) engine::Log::Error("SaveUtility: cannot create " + folder + ": " + ec.message());
    }
}

namespace {
std::map<std::string, SaveUtility::WriteStatus, std::less<>>& Statuses() {
    static std::map<std::string, SaveUtility::WriteStatus, std::less<>> statuses;
    return statuses;
}
}  // namespace

void SaveUtility::ResetFolderCheck() {
    FolderChecked() = false;
    Unreadable().clear();
    Statuses().clear();
}

SaveUtility::WriteStatus SaveUtility::StatusOf(std::string_view name) {
    auto it = Statuses().find(name);
    return it == Statuses().end() ? WriteStatus{} : it->second;
}

void SaveUtility::WriteFile(std::string_view name, std::span<const uint8_t> bytes) {
    auto it = Statuses().find(name);
    if (it == Statuses().end()) it = Statuses().emplace(std::string(name), WriteStatus{}).first;
    ++it->second.writes;
    try {
        WriteChecked(name, bytes);
        it->second.lastFailed = false;
    } catch (const SaveError& e) {
        ++it->second.failures;
        it->second.lastFailed = true;
        it->second.lastError = e.what();
        throw;
    }
}

void SaveUtility::WriteChecked(std::string_view name, std::span<const uint8_t> bytes) {
    CheckFolder();
    const std::string path = GetPath(name);
    if (auto it = Unreadable().find(name); it != Unreadable().end()) {
        Unreadable().erase(it);  // one attempt per failed load: a failing move never blocks saving
        MoveAside(path);
    }
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(path, ec);
        engine::Log::Warning("SaveUtility: " + path + " is a symbolic link" +
                             (ec ? std::string() : " to " + target.string()) +
                             "; the save replaces the link with the file itself");
    }
    try {
        WriteOnce(path, bytes);
    } catch (const SaveError&) {
        // The folder may have been removed while the game ran: create it again and retry once.
        std::error_code ec;
        if (std::filesystem::is_directory(GetFolder(), ec)) throw;
        std::filesystem::create_directories(GetFolder(), ec);
        if (ec) throw;
        engine::Log::Warning("SaveUtility: the save folder " + GetFolder() + " had gone; created it again");
        WriteOnce(path, bytes);
    }
    engine::DataSync::Flush();  // the browser keeps the file only once it reaches the page's store
}

namespace {

// rename that never replaces `to`; -1 with errno EEXIST when `to` is there.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    // The browser's file system has no renameat2; the game is its only writer, so a look first is
    // as good as the flag there.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
#endif
}

}  // namespace

void SaveUtility::MoveAside(const std::string& path) {
    // The first free name of "<path>.unreadable", "<path>.unreadable.1", ...: an earlier kept copy
    // is never replaced (RENAME_NOREPLACE).
    const std::string base = path + std::string(kUnreadableSuffix);
    int error = 0;
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        const std::string aside = n == 0 ? base : base + "." + std::to_string(n);
        if (RenameNoReplace(path, aside) == 0) {
            engine::Log::Warning("SaveUtility: the unreadable " + path + " was kept as " + aside);
            return;
        }
        error = errno;
        if (error == ENOENT || error == ENOTDIR) return;  // gone meanwhile: nothing to keep
        if (error != EEXIST && error != ENOTEMPTY) break;
    }
    engine::Log::Error(
        "SaveUtility: cannot move the unreadable " + path + " aside to " + base + "[.N]: " +
        (error == EEXIST || error == ENOTEMPTY ? std::string("every name is taken") : ErrnoText(error)) +
        "; the save is written over it");
}

void SaveUtility::WriteOnce(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    // A stale temporary file (a crash mid-save) or anything planted under its name goes first;
    // O_EXCL with O_NOFOLLOW then creates a new file and never writes through a link. Only what is
    // there is removed: a folder that cannot be searched or written is reported by the create.
    struct stat stale {};
    if (::lstat(temp.c_str(), &stale) == 0 && ::unlink(temp.c_str()) != 0)
        throw SaveError("SaveUtility: cannot remove the stale " + temp + ": " + ErrnoText(errno));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw SaveError("SaveUtility: cannot create " + temp + ": " + ErrnoText(errno));
    int error = 0;
    if (!WriteAll(fd, bytes)) error = errno;
    // fsync before the rename: otherwise a crash can leave the new name pointing at empty blocks.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        throw SaveError("SaveUtility: cannot write " + path + ": " + ErrnoText(error));
    }
    // Makes the rename itself durable; the new file is complete either way, so failures here are moot.
    if (const int dir = ::open(GetFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool SaveUtility::ReadFile(std::string_view name, std::optional<std::vector<uint8_t>>& bytes,
                           std::string& reason, bool* content) {
    CheckFolder();
    bytes.reset();
    bool isContent = false;
    if (content == nullptr) content = &isContent;
    *content = false;
    const std::string path = GetPath(name);
    // O_NONBLOCK: a FIFO at the path must not block the start until some process writes to it; the
    // kind is checked right after, before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file, or no folder to hold one (its name taken by a file): nothing to keep; the save
        // points report why they cannot write.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        reason = "cannot open " + path + ": " + ErrnoText(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = "cannot inspect " + path + ": " + ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = path + " is " + engine::RegularFile::KindName(info.st_mode) + ", not a regular file";
        return false;
    }
    const auto size = static_cast<uintmax_t>(info.st_size);
    if (size > kMaxFileSize) {
        *content = true;
        reason = path + " holds " + std::to_string(size) + " bytes, more than a save can be (" +
                 std::to_string(kMaxFileSize) + ")";
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = "cannot read " + path + ": " + ErrnoText(errno);
            return false;
        }
        if (n == 0) {
            reason = "cannot read " + path + ": it ended after " + std::to_string(done) + " of " +
                     std::to_string(size) + " bytes";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bytes = std::move(data);
    return true;
}

void SaveUtility::FailLoad(std::string_view name, std::string_view reason) {
    const std::string path = GetPath(name);
    std::error_code ec;
    // The error_code form does not throw, which Load depends on; the outcome goes into the log
    // line below.
    std::filesystem::remove(path, ec);
    engine::Log::Error("SaveUtility: ErrorLoad " + std::string(name));
    engine::Log::Error("SaveUtility: " + std::string(name) +
                       (ec ? " could not be deleted (" + ec.message() + ")" : " was deleted") + ": " +
                       std::string(reason));
}

void SaveUtility::KeepUnreadable(std::string_view name, std::string_view reason) {
    // A set, so repeated failed loads of one name leave a single mark. WriteFile clears it once
    // the file has been moved.
    Unreadable().emplace(name);
    engine::Log::Error("SaveUtility: ErrorLoad " + std::string(name));
    engine::Log::Error("SaveUtility: " + std::string(name) + " was kept (" + std::string(reason) +
                       "); the game starts from defaults, and the next save moves it aside to " +
                       std::string(name) + std::string(kUnreadableSuffix));
}

}  // namespace Vortell

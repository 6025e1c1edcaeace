#include "shared/SaveUtility.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace Vortell {
namespace {

bool& FolderChecked() {
    static bool checked = false;
    return checked;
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
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string SaveUtility::GetFolder() {
    return engine::Paths::PersistentDataPath() + std::string(kFolderName);
}

std::string SaveUtility::GetPath(std::string_view name) {
    return GetFolder() + "/" + std::string(name);
}

void SaveUtility::CheckFolder() {
    if (FolderChecked()) return;
    FolderChecked() = true;
    const std::string folder = GetFolder();
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) engine::Log::Error("SaveUtility: cannot create " + folder + ": " + ec.message());
    }
}

void SaveUtility::ResetFolderCheck() {
    FolderChecked() = false;
}

void SaveUtility::WriteFile(std::string_view name, std::span<const uint8_t> bytes) {
    CheckFolder();
    const std::string path = GetPath(name);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
                           std::string& reason) {
    CheckFolder();
    bytes.reset();
    const std::string path = GetPath(name);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (ec) {
        reason = "cannot inspect " + path + ": " + ec.message();
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        reason = path + " is not a regular file";
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        reason = "cannot size " + path + ": " + ec.message();
        return false;
    }
    if (size > kMaxFileSize) {
        reason = path + " holds " + std::to_string(size) + " bytes, more than a save can be (" +
                 std::to_string(kMaxFileSize) + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open " + path + ": " + ErrnoText(errno);
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (static_cast<uintmax_t>(in.gcount()) != size) {
        reason = "cannot read " + path + ": it ended after " + std::to_string(in.gcount()) + " of " +
                 std::to_string(size) + " bytes";
        return false;
    }
    bytes = std::move(data);
    return true;
}

void SaveUtility::FailLoad(std::string_view name, std::string_view reason) {
    const std::string path = GetPath(name);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    engine::Log::Error("SaveUtility: ErrorLoad " + std::string(name));
    engine::Log::Error("SaveUtility: " + std::string(name) +
                       (ec ? " could not be deleted (" + ec.message() + ")" : " was deleted") + ": " +
                       std::string(reason));
}

}  // namespace Vortell

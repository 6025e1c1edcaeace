// SaveUtility: reads and writes the save files under the persistent data directory, in the
// folder "VortellSaves", as NRBF streams (shared/Nrbf.h).
//
// Design decisions:
// - A record type T takes part by mapping itself to and from the codec's object model (the
//   SaveRecord concept below). Load<T> never creates any type by name: the stream becomes the
//   generic model, and T::FromNrbf accepts it or throws.
// - The folder is created on the first use in the process (CheckFolder). A write that fails tests
//   the folder again and, when it has gone (removed while the game runs), creates it and tries once
//   more before reporting the error.
// - Save never destroys the previous file: the stream goes to "<name>.tmp" in the same folder, is
//   flushed and fsynced, then renamed over the target. The temporary file is created afresh
//   (a stale one is removed first, then O_CREAT|O_EXCL|O_NOFOLLOW), so a link planted under that
//   name is never followed. A failure (missing folder, full disk, no permission) removes the
//   temporary file and throws SaveError; the caller logs it and play goes on. A written file is
//   then flushed to the durable store where the data directory needs that (engine/core/DataSync.h:
//   the browser's IndexedDB).
// - Load never throws and never crashes on bad content: no file gives nullptr silently. Content
//   that is not a save (malformed stream, root of another type, larger than kMaxFileSize) deletes
//   the file. A file that cannot be opened or read (permission, I/O error, no file descriptors
//   left, not a regular file) is kept: nothing about its content is known. Before the next Save
//   of the same name replaces it, it is moved aside to the first free name of "<name>.unreadable",
//   "<name>.unreadable.1", ... (an earlier kept copy is never replaced), so no progress is
//   destroyed by a passing fault. A move that fails is logged and the save is written anyway. Both cases log
//   the error "SaveUtility: ErrorLoad <name>" and a second error line with the reason, and give nullptr.
// - A save whose path is a symbolic link replaces the link with the file (the rename does), and
//   says so with a warning naming the link and its target.
// - Main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Nrbf.h"

namespace Vortell {

template <class T>
concept SaveRecord = requires(const T& record, const Nrbf::ClassObject& graph) {
    { record.ToNrbf() } -> std::same_as<Nrbf::ClassObject>;
    { T::FromNrbf(graph) } -> std::same_as<std::unique_ptr<T>>;  // throws Nrbf::Error when foreign
};

// A save that could not be written; what() names the file and the cause.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveUtility {
public:
    static constexpr std::string_view kFolderName = "/VortellSaves";
    static constexpr uintmax_t kMaxFileSize = 1u << 20;  // bytes; larger files are refused unread
    static constexpr std::string_view kUnreadableSuffix = ".unreadable";  // where an unreadable file goes
    static constexpr int kMaxKeptCopies = 100;  // "<name>.unreadable", then ".unreadable.1" ... ".99"

    // Persistent data directory + "/VortellSaves/" + name.
    static std::string GetPath(std::string_view name);
    static std::string GetFolder();

    // On the first call in the process only: creates the folder when it is missing.
    static void CheckFolder();

    // Writes the record's graph to the file `name`. Throws SaveError.
    template <SaveRecord T>
    static void Save(const T& record, std::string_view name) {
        WriteFile(name, Nrbf::Write(record.ToNrbf()));
    }

    // The record stored in the file `name`, or nullptr (see the header comment).
    template <SaveRecord T>
    static std::unique_ptr<T> Load(std::string_view name) {
        std::optional<std::vector<uint8_t>> bytes;
        std::string reason;
        bool content = false;
        if (!ReadFile(name, bytes, reason, &content)) {
            if (content)
                FailLoad(name, reason);
            else
                KeepUnreadable(name, reason);
            return nullptr;
        }
        if (!bytes) return nullptr;
        try {
            auto record = T::FromNrbf(Nrbf::Read(*bytes));
            if (record) return record;
            reason = "the stream holds no record";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        FailLoad(name, reason);
        return nullptr;
    }

    // The byte-level halves of Save and Load, for other file formats and for tests.
    static void WriteFile(std::string_view name, std::span<const uint8_t> bytes);  // throws SaveError
    // false with `reason` on failure; true with `bytes` empty when there is no file. `content`
    // (when given) tells a file that was read but cannot be a save (true) from one that could not
    // be read at all (false).
    static bool ReadFile(std::string_view name, std::optional<std::vector<uint8_t>>& bytes,
                         std::string& reason, bool* content = nullptr);

    // How the writes of one file went this run: a failure is not thrown away once the caller has
    // logged it, so the game can tell the player and end with a failing status (see SaveNotice).
    struct WriteStatus {
        int writes = 0;    // attempts
        int failures = 0;  // attempts that threw
        bool lastFailed = false;
        std::string lastError;  // the SaveError of the last failure
    };
    static WriteStatus StatusOf(std::string_view name);

    // Forgets that the folder was tested (and the write statuses), so tests can point each case at
    // a fresh data directory.
    static void ResetFolderCheck();

private:
    static void FailLoad(std::string_view name, std::string_view reason);
    static void KeepUnreadable(std::string_view name, std::string_view reason);
    static void WriteOnce(const std::string& path, std::span<const uint8_t> bytes);
    static void MoveAside(const std::string& path);
    static void WriteChecked(std::string_view name, std::span<const uint8_t> bytes);
};

}  // namespace Vortell

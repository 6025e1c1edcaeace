// gatesling-save: looks into and edits save files, for support and tests.
//
//   gatesling-save dump FILE                   the save as JSON: records, fields, their types and values
//   gatesling-save check FILE                  reads it as the game does; says what is wrong and where
//   gatesling-save set FILE record.field=VALUE ...   changes fields and writes the save again
//   gatesling-save new FILE [--force]          writes a save with every default (an existing
//                                              FILE only with --force)
//
// Exit status: 0 ok, 1 the file is not a valid save (or cannot be read or written), 2 bad usage.
//
// The file is read by the game's own reader: the NRBF codec (shared/Nrbf.h), which names the byte
// where a stream goes wrong, then SaveService::FromNrbf, which names the record and field a graph
// does not fit. `set` changes the graph the game's writer makes of the loaded save
// (SaveService::ToNrbf), reads the changed graph back through the game's reader (so only a save
// the game accepts is written), and writes it with the codec's writer. A record is named by its
// field in the save ("moneyService") or its class ("MoneyService"), a field by its stored name
// ("_amount"; "amount" also finds it), both in any case. Files are replaced whole through a
// temporary file of a unique name in the same folder (see WriteBytes), so a failed write leaves the
// old file as it was and a game saving at the same time is not disturbed. Values
// outside their documented ranges are not errors: the game mends them when it loads
// (SaveService::Validate, one warning each); check and set say how many there are.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "client/services/SaveService.h"
#include "engine/core/RegularFile.h"
#include "shared/Nrbf.h"

namespace {

namespace Nrbf = Vortell::Nrbf;
using Json = nlohmann::ordered_json;

constexpr int kOk = 0;
constexpr int kInvalid = 1;
constexpr int kUsage = 2;
constexpr uintmax_t kMaxFileSize = 1u << 20;  // bytes; the game refuses larger save files unread

struct Failure {
    int status;
    std::string message;
};

void Usage(std::ostream& out) {
    out << "usage: gatesling-save dump FILE\n"
           "       gatesling-save check FILE\n"
           "       gatesling-save set FILE record.field=VALUE [record.field=VALUE ...]\n"
           "       gatesling-save new FILE [--force]\n"
           "Records and their fields (with the ranges the game mends values into):\n";
    for (const std::string& record : Client::SaveFields::Describe<Client::SaveService>())
        out << "  " << record << "\n";
    out << "Exit status: 0 ok, 1 not a valid save (or not readable or writable), 2 bad usage.\n";
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Read without blocking on a FIFO and bounded like the game's reader; each message gives the real
// cause (a folder that refuses access is not "no such file").
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::string text, error;
    switch (engine::RegularFile::ReadAll(path, kMaxFileSize, text, error)) {
        case engine::RegularFile::ReadResult::Missing:
            throw Failure{kInvalid, path + ": no such file"};
        case engine::RegularFile::ReadResult::Failed:
            throw Failure{kInvalid, error};
        case engine::RegularFile::ReadResult::Ok:
            break;
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The stream as the codec reads it; a malformed one names the byte.
Nrbf::ClassObject ReadGraph(const std::string& path, const std::vector<uint8_t>& bytes) {
    try {
        return Nrbf::Read(bytes);
    } catch (const Nrbf::Error& e) {
        throw Failure{kInvalid, path + ": not a valid stream: " + e.what()};
    }
}

// " (the record of class X at byte N)" for the object of the graph whose class the message names
// (the last one named: "expected class A, found class B" is about B); "" when none is named.
std::string RecordPlace(const Nrbf::ClassObject& graph, const std::string& message) {
    const Nrbf::ClassObject* best = nullptr;
    size_t bestAt = 0;
    std::vector<const Nrbf::ClassObject*> work{&graph};
    while (!work.empty()) {
        const Nrbf::ClassObject* o = work.back();
        work.pop_back();
        const size_t at = message.rfind("class " + o->name);
        if (at != std::string::npos && (best == nullptr || at > bestAt)) {
            best = o;
            bestAt = at;
        }
        for (const Nrbf::Member& m : o->members)
            if (const auto* child = std::get_if<std::unique_ptr<Nrbf::ClassObject>>(&m.value);
                child && *child)
                work.push_back(child->get());
    }
    if (best == nullptr || (best->offset == 0 && best != &graph)) return "";
    return " (the record of class " + best->name + " at byte " + std::to_string(best->offset) + ")";
}

// The graph as the game reads it into its records.
std::unique_ptr<Client::SaveService> ReadSave(const std::string& path, const Nrbf::ClassObject& graph) {
    try {
        auto save = Client::SaveService::FromNrbf(graph);
        if (!save) throw Failure{kInvalid, path + ": the stream holds no save"};
        return save;
    } catch (const Nrbf::Error& e) {
        throw Failure{kInvalid, path + ": not a save: " + e.what() + RecordPlace(graph, e.what())};
    }
}

// Replaces `path` whole the way the game writes its saves: a temporary file created exclusively
// (O_EXCL, so a planted link or file under the name is never followed or reused), written,
// fsynced, renamed over the file, and the folder fsynced. The temporary name is unique to this run
// ("FILE.save-XXXXXX"), so a game saving the same file at the same time keeps its own "FILE.tmp"
// and neither write disturbs the other. Every message names the real cause.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".save-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw Failure{kInvalid, path + ": cannot create a temporary file beside it: " + std::strerror(errno)};
    ::fchmod(fd, 0644);  // as the game's own saves
    auto fail = [&](const std::string& what, int error) {
        ::unlink(temp.c_str());
        throw Failure{kInvalid, what + ": " + std::strerror(error)};
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            fail(temp + ": cannot be written", error);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(temp + ": cannot be flushed to disk", error);
    }
    if (::close(fd) != 0) fail(temp + ": cannot be written", errno);
    if (std::rename(temp.c_str(), path.c_str()) != 0) fail(path + ": cannot be replaced", errno);
    const std::string folder = std::filesystem::path(path).parent_path().empty()
                                   ? std::string(".")
                                   : std::filesystem::path(path).parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

Json ValueJson(const Nrbf::Value& v);

Json ObjectJson(const Nrbf::ClassObject& o) {
    Json fields = Json::object();
    for (const Nrbf::Member& m : o.members) {
        Json field = Json::object();
        field["type"] = m.type.Describe();
        field["value"] = ValueJson(m.value);
        fields[m.name] = std::move(field);
    }
    Json j = Json::object();
    j["class"] = o.name;
    j["library"] = o.library;
    j["fields"] = std::move(fields);
    return j;
}

Json ValueJson(const Nrbf::Value& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, std::unique_ptr<Nrbf::ClassObject>>)
                return x ? ObjectJson(*x) : Json(nullptr);
            else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t>)
                return static_cast<int>(x);
            else
                return x;
        },
        v);
}

int Dump(const std::string& path) {
    const auto bytes = ReadBytes(path);
    const Nrbf::ClassObject graph = ReadGraph(path, bytes);
    Json j = Json::object();
    j["file"] = path;
    j["bytes"] = bytes.size();
    std::string problem;
    try {
        ReadSave(path, graph);
    } catch (const Failure& f) {
        problem = f.message;
    }
    j["valid"] = problem.empty();
    if (!problem.empty()) j["error"] = problem;
    j["root"] = ObjectJson(graph);
    std::cout << j.dump(2) << "\n";
    if (!problem.empty()) std::cerr << "gatesling-save: " << problem << "\n";
    return problem.empty() ? kOk : kInvalid;
}

// How many values the game's loader would bring into range (it logs one warning per field).
int Mended(const Client::SaveService& save) {
    auto copy = Client::SaveService::FromNrbf(save.ToNrbf());
    copy->FillDefaults();
    return copy->Validate();
}

int Check(const std::string& path) {
    const auto bytes = ReadBytes(path);
    const Nrbf::ClassObject graph = ReadGraph(path, bytes);
    const auto save = ReadSave(path, graph);
    int missing = 0;
    for (const Nrbf::Member& m : graph.members)
        if (std::holds_alternative<std::monostate>(m.value)) {
            std::cout << path << ": " << m.name << " is empty: the game gives it its defaults\n";
            ++missing;
        }
    const int mended = Mended(*save);
    std::cout << path << ": a valid save (" << bytes.size() << " bytes";
    if (missing > 0) std::cout << ", " << missing << " empty record(s)";
    if (mended > 0) std::cout << ", " << mended << " value(s) out of range: the game mends them on load";
    std::cout << ")\n";
    return kOk;
}

// The root member of `record` (by member or class name, any case) and in it the member `field`.
Nrbf::Member& FindField(Nrbf::ClassObject& root, std::string_view record, std::string_view field) {
    const std::string wantRecord = Lower(record);
    for (Nrbf::Member& r : root.members) {
        auto* child = std::get_if<std::unique_ptr<Nrbf::ClassObject>>(&r.value);
        if (child == nullptr || !*child) continue;
        const std::string className = (*child)->name.substr((*child)->name.rfind('.') + 1);
        if (Lower(r.name) != wantRecord && Lower(className) != wantRecord) continue;
        const std::string wantField = Lower(field);
        for (Nrbf::Member& f : (*child)->members)
            if (Lower(f.name) == wantField || Lower(f.name) == "_" + wantField) return f;
        std::string names;
        for (const Nrbf::Member& f : (*child)->members) names += (names.empty() ? "" : ", ") + f.name;
        throw Failure{kUsage, "record " + r.name + " has no field \"" + std::string(field) +
                                  "\" (fields: " + names + ")"};
    }
    std::string names;
    for (const Nrbf::Member& r : root.members) names += (names.empty() ? "" : ", ") + r.name;
    throw Failure{kUsage, "no record \"" + std::string(record) + "\" (records: " + names + ")"};
}

template <class I>
I ParseInteger(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < std::numeric_limits<I>::min() ||
        v > std::numeric_limits<I>::max())
        throw Failure{kUsage, what + ": \"" + text + "\" is not a whole number from " +
                                  std::to_string(std::numeric_limits<I>::min()) + " to " +
                                  std::to_string(std::numeric_limits<I>::max())};
    return static_cast<I>(v);
}

void SetValue(Nrbf::Member& m, const std::string& text, const std::string& what) {
    if (m.type.binary != Nrbf::BinaryType::Primitive)
        throw Failure{kUsage, what + " is a " + m.type.Describe() + ", which cannot be set"};
    switch (m.type.primitive) {
        case Nrbf::PrimitiveType::Boolean:
            if (text != "true" && text != "false" && text != "1" && text != "0")
                throw Failure{kUsage, what + ": \"" + text + "\" is not true or false"};
            m.value = text == "true" || text == "1";
            return;
        case Nrbf::PrimitiveType::Int32:
            m.value = ParseInteger<int32_t>(text, what);
            return;
        case Nrbf::PrimitiveType::Int16:
            m.value = ParseInteger<int16_t>(text, what);
            return;
        case Nrbf::PrimitiveType::Byte:
            m.value = ParseInteger<uint8_t>(text, what);
            return;
        default:
            throw Failure{kUsage, what + " is a " + m.type.Describe() + ", which this tool does not set"};
    }
}

int Set(const std::string& path, const std::vector<std::string>& assignments) {
    if (assignments.empty()) throw Failure{kUsage, "set needs at least one record.field=VALUE"};
    const auto bytes = ReadBytes(path);
    auto save = ReadSave(path, ReadGraph(path, bytes));
    save->FillDefaults();  // as the game does after loading: an empty record can be set too
    Nrbf::ClassObject graph = save->ToNrbf();
    for (const std::string& a : assignments) {
        const size_t eq = a.find('=');
        const size_t dot = a.find('.');
        if (eq == std::string::npos || dot == std::string::npos || dot > eq || dot == 0 || dot + 1 == eq)
            throw Failure{kUsage, "\"" + a + "\" is not record.field=VALUE"};
        const std::string record = a.substr(0, dot), field = a.substr(dot + 1, eq - dot - 1);
        Nrbf::Member& m = FindField(graph, record, field);
        SetValue(m, a.substr(eq + 1), record + "." + m.name);
    }
    // Only what the game reads back is written.
    const auto changed = ReadSave(path, graph);
    WriteBytes(path, Nrbf::Write(changed->ToNrbf()));
    std::cout << path << ": " << assignments.size() << " field(s) set\n";
    // Written as given (a test may want such a save), but said.
    if (const int mended = Mended(*changed); mended > 0)
        std::cout << path << ": " << mended << " value(s) out of range: the game mends them on load\n";
    return kOk;
}

int New(const std::string& path, bool force) {
    struct stat info {};
    if (!force && ::lstat(path.c_str(), &info) == 0)
        throw Failure{kInvalid, path + ": already exists; not replaced (add --force to replace it)"};
    Client::SaveService save;
    save.FillDefaults();
    WriteBytes(path, Nrbf::Write(save.ToNrbf()));
    std::cout << path << ": a new save with the defaults\n";
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? kUsage : kOk;
    }
    const std::string& command = args[0];
    try {
        if (args.size() < 2) throw Failure{kUsage, command + " needs a FILE"};
        const std::string& file = args[1];
        const std::vector<std::string> rest(args.begin() + 2, args.end());
        if (command == "set") return Set(file, rest);
        if (command == "new" && rest.size() == 1 && rest[0] == "--force") return New(file, true);
        if (!rest.empty()) throw Failure{kUsage, command + " takes one FILE"};
        if (command == "dump") return Dump(file);
        if (command == "check") return Check(file);
        if (command == "new") return New(file, false);
        throw Failure{kUsage, "unknown command \"" + command + "\""};
    } catch (const Failure& f) {
        std::cerr << "gatesling-save: " << f.message << "\n";
        if (f.status == kUsage) Usage(std::cerr);
        return f.status;
    } catch (const std::exception& e) {
        std::cerr << "gatesling-save: " << e.what() << "\n";
        return kInvalid;
    }
}

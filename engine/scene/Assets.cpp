/*
 * Turns asset files into shared objects and keeps them in one process-wide cache, keyed by type
 * and normalized path. An ordinary load looks in the cache first, then reads and parses the file,
 * runs the loader registered for the type and stores the result. Loaders get a context that tracks
 * the position in the JSON, so an error can name the file and the place. The hot reload half
 * builds objects without touching the cache and swaps entries as a separate step. Nothing here
 * locks the shared state.
 */
#include "engine/scene/Assets.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/detail/Internal.h"

namespace engine {

// The base class is initialized first, so the text is built from the parameters before they are
// moved into the members. An empty pointer is left out: "a.json: /size: too big", but "a.json:
// file not found".
AssetError::AssetError(std::string file, std::string pointer, std::string message)
    : std::runtime_error(file + ": " + (pointer.empty() ? std::string() : pointer + ": ") + message),
      _file(std::move(file)),
      _pointer(std::move(pointer)),
      _message(std::move(message)) {}

// ---- LoadContext -------------------------------------------------------------------------------------

LoadContext::LoadContext(std::string file) : _file(std::move(file)) {}

// Empty at the top level of the file. With the path "objects", "0", "a/b" the result is
// "/objects/0/a~1b".
std::string LoadContext::pointer() const {
    std::string p;
    for (const std::string& part : _path) {
        p += '/';
        // JSON pointer escaping: '~' -> "~0", '/' -> "~1".
        for (char ch : part) {
            if (ch == '~')
                p += "~0";
            else if (ch == '/')
                p += "~1";
            else
                p += ch;
        }
    }
    return p;
}

// Each Push needs a matching Pop once that value is done, or later errors name the wrong place.
void LoadContext::Push(std::string_view key) {
    _path.emplace_back(key);
}
void LoadContext::Push(size_t index) {
    _path.push_back(std::to_string(index));
}
void LoadContext::Pop() {
    if (!_path.empty()) _path.pop_back();
}

void LoadContext::Fail(std::string_view expectation) const {
    throw AssetError(_file, pointer(), std::string(expectation));
}

// The pointer is written out now, because the path moves on as loading continues while the
// reference waits in the list.
void LoadContext::DeferReference(std::string id, std::string expected, std::function<bool(Object*)> bind) {
    _pending.push_back({std::move(id), pointer(), std::move(expected), std::move(bind)});
}

// ---- registry and cache -----------------------------------------------------------------------------

namespace {

struct Kind {
    std::string name;
    Assets::ErasedLoader loader;
};

// Both cache and loading use the type as part of the key, so one file can be held, or be in the
// middle of loading, as several types at once.
struct AssetState {
    std::unordered_map<std::type_index, Kind> kinds;
    std::unordered_map<std::type_index, Assets::ReloadApply> inPlace;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    std::set<std::pair<std::type_index, std::string>> loading;  // to catch files that include themselves
};

AssetState& State() {
    // Never freed: cached templates would otherwise be torn down after the object tables.
    static auto* s = new AssetState();
    return *s;
}

// The flag is set before the registration runs, so a call that comes back here meanwhile returns
// at once instead of recursing.
void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    detail::RegisterBuiltinAssetKinds();
}

}  // namespace

// Registering a type again replaces its name and loader; assets already cached stay as they are.
void Assets::RegisterErased(std::type_index type, std::string kind, ErasedLoader loader) {
    State().kinds[type] = Kind{std::move(kind), std::move(loader)};
}

const std::string* Assets::KindName(std::type_index type) {
    EnsureBuiltins();
    auto& kinds = State().kinds;
    auto it = kinds.find(type);
    return it == kinds.end() ? nullptr : &it->second.name;
}

// Gives every spelling of a path one cache key: "ui\\.//a.json" with its backslash turned becomes
// "ui/a.json". Throws AssetError for a leading slash, a ".." part or a path with nothing left.
// Only a whole part equal to ".." is refused, so "a..b.json" passes.
std::string Assets::Normalize(std::string_view path) {
    std::string in(path);
    for (char& ch : in)
        if (ch == '\\') ch = '/';
    if (!in.empty() && in[0] == '/')
        throw AssetError(in, "", "asset paths are relative to the assets folder");
    std::string out;
    size_t start = 0;
    while (start <= in.size()) {
        size_t end = in.find('/', start);
        if (end == std::string::npos) end = in.size();
        std::string_view part(in.data() + start, end - start);
        if (part == "..") throw AssetError(in, "", "asset paths may not leave the assets folder (\"..\")");
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        // Steps past the slash. At the last part end is in.size(), so start becomes size + 1 and
        // the loop stops.
        start = end + 1;
    }
    if (out.empty()) throw AssetError(std::string(path), "", "empty asset path");
    return out;
}

// A path that Normalize refuses counts as missing, and the error_code overload makes a file system
// error false too instead of throwing.
bool Assets::Exists(std::string_view path) {
    try {
        std::error_code ec;
        return std::filesystem::is_regular_file(Paths::AssetsRoot() / Normalize(path), ec);
    } catch (const AssetError&) {
        return false;
    }
}

nlohmann::json Assets::ReadJson(std::string_view path) {
    const std::string rel = Normalize(path);
    const std::filesystem::path full = Paths::AssetsRoot() / rel;
    std::ifstream in(full, std::ios::binary);
    if (!in) throw AssetError(rel, "", "file not found (looked in " + Paths::AssetsRoot().string() + ")");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column people can find.
        size_t line = 1, column = 1;
        for (size_t i = 0; i < text.size() && i + 1 < e.byte; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw AssetError(
            rel, "", "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column));
    }
}

std::shared_ptr<void> Assets::LoadErased(std::type_index type, std::string_view path) {
    EnsureBuiltins();
    auto& s = State();
    const std::string rel = Normalize(path);
    const auto key = std::make_pair(type, rel);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto kind = s.kinds.find(type);
    if (kind == s.kinds.end())
        throw AssetError(rel, "", "no asset kind is registered for the requested type");
    // If a.json loads b.json and that loads a.json as the same type, the second request finds no
    // cache entry yet but does find the mark, and throws instead of recursing without end.
    if (s.loading.count(key) != 0)
        throw AssetError(rel, "", "the asset refers to itself (directly or through others)");
    s.loading.insert(key);
    // Removes the mark on every way out. Without this, a load that threw would leave it behind,
    // and the next try would be reported as a self-reference.
    struct Unmark {
        AssetState& s;
        std::pair<std::type_index, std::string> key;
        ~Unmark() { s.loading.erase(key); }
    } unmark{s, key};
    const nlohmann::json json = ReadJson(rel);
    LoadContext ctx(rel);
    std::shared_ptr<void> asset = kind->second.loader(json, ctx);
    if (!asset) throw AssetError(rel, "", "the " + kind->second.name + " loader produced nothing");
    // Stored only after the loader succeeded, so a failed load leaves no entry and the next
    // request reads the file again.
    s.cache[key] = asset;
    return asset;
}

// Only AssetError becomes a logged message and null; other exceptions pass through. On success,
// error is left untouched.
std::shared_ptr<void> Assets::TryLoadErased(std::type_index type, std::string_view path, std::string* error) {
    try {
        return LoadErased(type, path);
    } catch (const AssetError& e) {
        Log::Error(e.what());
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}

// Drops only the cache's own share: objects held elsewhere live on, but the next load of the same
// path makes a separate object.
void Assets::ClearCache() {
    State().cache.clear();
}

// ---- hot reload ---------------------------------------------------------------------------------

void Assets::SetReloadInPlace(std::type_index type, ReloadApply apply) {
    State().inPlace[type] = std::move(apply);
}

const Assets::ReloadApply* Assets::ReloadInPlace(std::type_index type) {
    auto& m = State().inPlace;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

// The map is ordered by type before path, so finding one path under all types means walking every
// entry.
std::vector<std::type_index> Assets::CachedTypes(std::string_view path) {
    const std::string rel = Normalize(path);
    std::vector<std::type_index> out;
    for (const auto& [key, asset] : State().cache)
        if (key.second == rel) out.push_back(key.first);
    return out;
}

// Only looks, never loads: null means the file is not cached as this type.
std::shared_ptr<void> Assets::Cached(std::type_index type, std::string_view path) {
    auto& cache = State().cache;
    auto it = cache.find(std::make_pair(type, Normalize(path)));
    return it == cache.end() ? nullptr : it->second;
}

// Skips the cache both ways: it neither returns the cached object nor stores the new one, so a
// throw leaves the old entry in place. The caller publishes the result with SetCached. Unlike
// LoadErased, it makes the context strict.
std::shared_ptr<void> Assets::LoadFresh(std::type_index type, std::string_view path) {
    EnsureBuiltins();
    auto& s = State();
    const std::string rel = Normalize(path);
    auto kind = s.kinds.find(type);
    if (kind == s.kinds.end())
        throw AssetError(rel, "", "no asset kind is registered for the requested type");
    const nlohmann::json json = ReadJson(rel);
    LoadContext ctx(rel);
    ctx.SetStrict(true);
    std::shared_ptr<void> asset = kind->second.loader(json, ctx);
    if (!asset) throw AssetError(rel, "", "the " + kind->second.name + " loader produced nothing");
    return asset;
}

// Later loads get the new object, while holders of the old shared_ptr keep the old one until they
// are pointed at the new.
void Assets::SetCached(std::type_index type, std::string_view path, std::shared_ptr<void> asset) {
    State().cache[std::make_pair(type, Normalize(path))] = std::move(asset);
}

void Assets::ForEachCached(
    const std::function<void(std::type_index, const std::string&, const std::shared_ptr<void>&)>& f) {
    // A copy: `f` may load assets, which adds to the cache.
    const auto entries = State().cache;
    // The copy also shares ownership, so each asset stays alive during the walk even if f replaces
    // or clears its entry. Entries added meanwhile are not visited.
    for (const auto& [key, asset] : entries) f(key.first, key.second, asset);
}

}  // namespace engine

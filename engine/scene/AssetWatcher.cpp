#include "engine/scene/AssetWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

constexpr size_t kRecentLines = 12;
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string KindOf(std::type_index type) {
    if (const TypeInfo* info = TypeRegistry::Find(type)) return info->name;
    const std::string* kind = Assets::KindName(type);
    return kind != nullptr ? *kind : std::string("asset");
}

// The paths of a "[a, b]" list of asset paths (the text form of vector<AssetRef<T>>).
std::vector<std::string> ListPaths(const std::string& text) {
    std::vector<std::string> out;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return out;
    const std::string inner = text.substr(1, text.size() - 2);
    size_t start = 0;
    while (start < inner.size()) {
        size_t end = inner.find(", ", start);
        if (end == std::string::npos) end = inner.size();
        out.push_back(inner.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Loads again, through `load`, every asset-path field of one object that names `path`.
int RebindFields(const std::vector<FieldInfo>& fields, const std::string& path, const std::string& owner,
                 const std::function<void(const nlohmann::json&, LoadContext&)>& load) {
    int count = 0;
    for (const FieldInfo& f : fields) {
        nlohmann::json value;
        if (f.type.rfind("AssetRef<", 0) == 0 && f.value == path) {
            value = path;
        } else if (f.type.rfind("vector<AssetRef<", 0) == 0) {
            const auto paths = ListPaths(f.value);
            bool names = false;
            for (const std::string& p : paths) names = names || p == path;
            if (!names) continue;
            value = nlohmann::json::array();
            for (const std::string& p : paths)
                value.push_back(p == "null" ? nlohmann::json() : nlohmann::json(p));
        } else {
            continue;
        }
        LoadContext ctx(owner);
        try {
            load(nlohmann::json{{f.name, value}}, ctx);
            ++count;
        } catch (const std::exception& e) {
            Log::Warning(std::string("AssetWatcher: ") + e.what());
        }
    }
    return count;
}

void ForEachObject(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (Transform* child : o.transform().children()) ForEachObject(child->gameObject(), f);
}

}  // namespace

AssetWatcher& AssetWatcher::Instance() {
    static AssetWatcher watcher;
    return watcher;
}

bool AssetWatcher::Start() {
    if (_fd >= 0) return true;
    _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0) {
        Log::Warning(std::string("AssetWatcher: no hot reload (inotify: ") + std::strerror(errno) + ")");
        return false;
    }
    const std::filesystem::path root = Paths::AssetsRoot();
    AddWatch("");
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) AddWatch(std::filesystem::relative(it->path(), root, ec).generic_string());
    Log::Info("AssetWatcher: watching " + root.string() + " (" + std::to_string(_dirs.size()) + " folders)");
    return true;
}

void AssetWatcher::Stop() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
    _dirs.clear();
}

void AssetWatcher::AddWatch(const std::string& dir) {
    const std::filesystem::path full = dir.empty() ? Paths::AssetsRoot() : Paths::AssetsRoot() / dir;
    const int wd = inotify_add_watch(_fd, full.c_str(), kFileEvents | IN_ONLYDIR);
    if (wd < 0) {
        Log::Warning("AssetWatcher: cannot watch " + full.string() + ": " + std::strerror(errno));
        return;
    }
    _dirs[wd] = dir;
}

void AssetWatcher::Poll() {
    if (_fd < 0) return;
    std::set<std::string> changed;  // one reload per file, however many writes
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = read(_fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more this frame
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            auto dir = _dirs.find(e->wd);
            if (dir == _dirs.end() || e->len == 0) continue;
            const std::string name = e->name;
            const std::string rel = dir->second.empty() ? name : dir->second + "/" + name;
            if (e->mask & IN_ISDIR) {
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) AddWatch(rel);
                continue;
            }
            // A created file is applied when its writer closes it (IN_CLOSE_WRITE).
            if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) changed.insert(rel);
        }
    }
    for (const std::string& path : changed) Reload(path);
}

AssetWatcher::Outcome AssetWatcher::Reload(const std::string& rawPath) {
    std::string path;
    try {
        path = Assets::Normalize(rawPath);
    } catch (const AssetError&) {
        return Outcome::Ignored;
    }
    if (!EndsWith(path, ".json")) return Outcome::Ignored;

    // The active scene's own file: its objects are made, so only a reload of the scene shows it.
    if (path.rfind("scenes/", 0) == 0) {
        const Scene& active = SceneManager::ActiveScene();
        if (!active.path().empty() && active.path() == path) {
            try {
                (void)Assets::ReadJson(path);  // a file that does not parse is not offered
            } catch (const AssetError& e) {
                _errors[path] = e.what();
                Note(std::string(e.what()) + " (the scene stays as it is)", true);
                return Outcome::Failed;
            }
            _errors.erase(path);
            Offer(path);
            return Outcome::SceneOffer;
        }
        return Outcome::NotLoaded;
    }

    const std::vector<std::type_index> types = Assets::CachedTypes(path);
    if (types.empty()) {
        _errors.erase(path);
        return Outcome::NotLoaded;
    }
    // Parse every type first: a bad file changes nothing.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> fresh;
    try {
        for (std::type_index type : types) fresh.emplace_back(type, Assets::LoadFresh(type, path));
    } catch (const AssetError& e) {
        _errors[path] = e.what();
        Note(std::string(e.what()) + " (the old data stays)", true);
        return Outcome::Failed;
    }

    Outcome outcome = Outcome::InPlace;
    std::string summary;
    for (auto& [type, object] : fresh) {
        std::shared_ptr<void> live = Assets::Cached(type, path);
        const TypeInfo* record = TypeRegistry::Find(type);
        const std::string kind = KindOf(type);
        if (live && record != nullptr && !record->isComponent && record->copy != nullptr) {
            CopyContext ctx;
            record->copy(live.get(), object.get(), ctx);
            summary += kind + " updated in place";
        } else if (const Assets::ReloadApply* apply = Assets::ReloadInPlace(type); live && apply != nullptr) {
            std::string why;
            if (!(*apply)(live.get(), object.get(), why)) {
                const std::string message = path + ": " + why + " (the old data stays)";
                _errors[path] = message;
                Note(message, true);
                return Outcome::Failed;
            }
            summary += kind + " updated in place";
        } else {
            Assets::SetCached(type, path, object);
            const int rebound = Rebind(path);
            summary += kind + " replaced, " + std::to_string(rebound) + " field(s) now use it";
            if (outcome == Outcome::InPlace) outcome = Outcome::Replaced;
            if (type == std::type_index(typeid(Template))) outcome = Outcome::SceneOffer;
        }
        summary += "; ";
    }
    summary.resize(summary.size() - 2);
    _errors.erase(path);
    Note(path + ": " + summary, false);
    if (outcome == Outcome::SceneOffer) Offer(path);
    return outcome;
}

int AssetWatcher::Rebind(const std::string& path) {
    int count = 0;
    for (Scene* scene : SceneManager::LiveScenes())
        for (GameObject* root : scene->rootObjects()) {
            if (root == nullptr) continue;
            ForEachObject(*root, [&](GameObject& o) {
                for (Component* c : o.components()) {
                    const TypeInfo* info = TypeRegistry::Of(*c);
                    if (info == nullptr || info->load == nullptr) continue;
                    void* object = info->fromComponent(c);
                    count += RebindFields(InspectComponent(*c), path, o.name() + "." + info->name,
                                          [&](const nlohmann::json& j, LoadContext& ctx) {
                                              info->load(object, j, ctx, nullptr);
                                          });
                }
            });
        }
    Assets::ForEachCached(
        [&](std::type_index type, const std::string& owner, const std::shared_ptr<void>& object) {
            const TypeInfo* info = TypeRegistry::Find(type);
            if (info == nullptr || info->isComponent || info->inspect == nullptr || info->load == nullptr)
                return;
            std::vector<FieldInfo> fields;
            info->inspect(object.get(), fields);
            count += RebindFields(fields, path, owner, [&](const nlohmann::json& j, LoadContext& ctx) {
                info->load(object.get(), j, ctx, nullptr);
            });
        });
    return count;
}

void AssetWatcher::Note(const std::string& line, bool error) {
    if (error)
        Log::Error("AssetWatcher: " + line);
    else
        Log::Info("AssetWatcher: " + line);
    _recent.push_back(line);
    while (_recent.size() > kRecentLines) _recent.pop_front();
}

void AssetWatcher::Offer(const std::string& path) {
    if (_offer.find(path) != std::string::npos) return;
    _offer += (_offer.empty() ? "" : ", ") + path;
    Log::Info("AssetWatcher: " + path + " changed: reload the scene to see it");
}

void AssetWatcher::AcceptSceneReload() {
    const std::string name = SceneManager::ActiveScene().name();
    _offer.clear();
    if (name.empty()) return;
    Log::Info("AssetWatcher: reloading the scene " + name);
    SceneManager::LoadScene(name);
}

void AssetWatcher::DismissSceneReload() {
    _offer.clear();
}

void AssetWatcher::ClearStatus() {
    _errors.clear();
    _recent.clear();
    _offer.clear();
}

// ---- the module ------------------------------------------------------------------------------------

namespace {

class AssetWatchModule final : public EngineModule {
public:
    explicit AssetWatchModule(std::function<bool()> enabled) : _enabled(std::move(enabled)) {}
    std::string_view Name() const override { return "assetwatch"; }
    void Startup() override {
        if (_enabled && _enabled()) AssetWatcher::Instance().Start();
    }
    void BeginFrame() override { AssetWatcher::Instance().Poll(); }
    void Shutdown() override { AssetWatcher::Instance().Stop(); }

private:
    std::function<bool()> _enabled;
};

}  // namespace

void RegisterAssetWatchModule(std::function<bool()> enabled) {
    EngineModules::Register(std::make_unique<AssetWatchModule>(std::move(enabled)));
}

}  // namespace engine

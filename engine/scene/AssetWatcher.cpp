#include "engine/scene/AssetWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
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
// IN_CREATE is here for new folders, which Poll must start to watch. IN_MOVED_TO catches programs
// that write a temporary file and rename it over the target.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Gives a name for messages only: the registered type name, else the asset kind's name, else
// "asset".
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
    // For "[a, b]" inner is "a, b": the first find gives end = 1 and pushes "a", start becomes 3,
    // and with no separator left "b" runs to the end. "[]" skips the loop and gives an empty list.
    while (start < inner.size()) {
        size_t end = inner.find(", ", start);
        if (end == std::string::npos) end = inner.size();
        out.push_back(inner.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// The fields of an embedded record's text form ("{a=1, b={c=x}}") that name `path`, as the JSON
// that loads them again: {"b": {"c": "x"}}. Only the named keys load, so the rest stays. Null
// when the record does not name it. Lists inside records are left alone.
nlohmann::json RecordPaths(std::string_view text, const std::string& path) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return nullptr;
    text = text.substr(1, text.size() - 2);
    nlohmann::json out = nlohmann::json::object();
    size_t start = 0;
    while (start < text.size()) {
        // One "key=value" at this depth: up to the next ", " outside braces and brackets.
        size_t end = start;
        // In "a=1, b={c=x, d=2}" the first item ends at the comma after 1, while the comma after x
        // is passed over because depth is 1 there.
        int depth = 0;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            if (depth == 0 && c == ',' && end + 1 < text.size() && text[end + 1] == ' ') break;
        }
        const std::string_view item = text.substr(start, end - start);
        start = end + 2;
        // Splitting at the first '=' leaves later ones in the value, as a nested record needs.
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(item.substr(0, eq));
        const std::string_view value = item.substr(eq + 1);
        if (value == path) {
            out[key] = path;
        } else if (!value.empty() && value.front() == '{') {
            nlohmann::json inner = RecordPaths(value, path);
            if (!inner.is_null()) out[key] = std::move(inner);
        }
    }
    // An empty object is turned into null, the sign for "not named here" that both the recursion
    // and RebindFields test.
    return out.empty() ? nlohmann::json() : out;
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
            // The whole list is built again, not just the matching entry, because the field loads
            // as one value. "null" entries go back as JSON null so the others keep their
            // positions.
            value = nlohmann::json::array();
            for (const std::string& p : paths)
                value.push_back(p == "null" ? nlohmann::json() : nlohmann::json(p));
        } else if (f.value.find(path) != std::string::npos) {
            // The find above may also match part of a longer path; RecordPaths then compares whole
            // values and returns null if none is equal.
            value = RecordPaths(f.value, path);  // an embedded record that holds the path
            if (value.is_null()) continue;
        } else {
            continue;
        }
        LoadContext ctx(owner);
        try {
            // The path text is unchanged; loading it again is what lets the field take up the
            // object that Reload has just cached. A field that fails is logged and not counted,
            // and the next one is still tried.
            load(nlohmann::json{{f.name, value}}, ctx);
            ++count;
        } catch (const std::exception& e) {
            Log::Warning(std::string("AssetWatcher: ") + e.what());
        }
    }
    return count;
}

// Visits an object before its children, going down the whole subtree without asking whether
// objects are active.
void ForEachObject(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (Transform* child : o.transform().children()) ForEachObject(child->gameObject(), f);
}

}  // namespace

AssetWatcher& AssetWatcher::Instance() {
    static AssetWatcher watcher;
    return watcher;
}

// Calling this again while watching returns true at once. If inotify is not available the game
// carries on without hot reload.
bool AssetWatcher::Start() {
    if (_fd >= 0) return true;
    // Non-blocking, so that Poll's read returns at once when no events wait instead of stalling
    // the frame; close-on-exec keeps the descriptor out of programs the process starts.
    _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0) {
        Log::Warning(std::string("AssetWatcher: no hot reload (inotify: ") + std::strerror(errno) + ")");
        return false;
    }
    const std::filesystem::path root = Paths::AssetsRoot();
    // An inotify watch does not cover subfolders, so each folder found below gets its own. The
    // root is stored as "" so that event names join up into paths relative to the assets folder.
    AddWatch("");
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) AddWatch(std::filesystem::relative(it->path(), root, ec).generic_string());
    Log::Info("AssetWatcher: watching " + root.string() + " (" + std::to_string(_dirs.size()) + " folders)");
    return true;
}

// Closing the descriptor also ends its watches in the kernel, so only the map is left to clear.
// With _fd at -1 Poll does nothing and Start can open a new one.
void AssetWatcher::Stop() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
    _dirs.clear();
}

// `dir` is relative to the assets root. A folder that cannot be watched is logged and left out.
// Adding a folder that is already watched returns the same descriptor, so one renamed within the
// tree simply has its stored path overwritten.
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
    for (const std::string& path : changed) {
        // A file that makes a loader throw something other than an AssetError is refused like a bad
        // one: whatever it is, a change on disk never ends the game.
        try {
            Reload(path);
        } catch (const std::exception& e) {
            _errors[path] = path + ": " + e.what();
            Note(path + ": " + e.what() + " (the old data stays)", true);
        }
    }
}

AssetWatcher::Outcome AssetWatcher::Reload(const std::string& rawPath) {
    const auto start = std::chrono::steady_clock::now();
    auto took = [&start] {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        char text[32];
        std::snprintf(text, sizeof text, " (%.1f ms)", ms);
        return std::string(text);
    };
    std::string path;
    try {
        path = Assets::Normalize(rawPath);
    } catch (const AssetError&) {
        return Outcome::Ignored;
    }
    if (!EndsWith(path, ".json")) return Outcome::Ignored;

    // The active scene's own file: what the two versions share is set on the live objects.
    if (path.rfind("scenes/", 0) == 0) {
        const Scene& active = SceneManager::ActiveScene();
        const std::string& failed = SceneManager::FailedLoad();
        if (!failed.empty() && SceneManager::ScenePath(failed) == path) {
            // The game asked for this scene while its file could not be read (a level change in
            // the middle of a save) and still shows the one before: now that the file is good,
            // the request is carried out, or the game would wait for it for ever.
            try {
                SceneManager::CheckSceneFile(Assets::ReadJson(path), path);
            } catch (const AssetError& e) {
                _errors[path] = e.what();
                Note(std::string(e.what()) + " (the scene stays as it is)", true);
                return Outcome::Failed;
            }
            _errors.erase(path);
            Note(path + ": the scene the game asked for could not be read then; loading it now", false);
            SceneManager::LoadScene(failed);
            return Outcome::Replaced;
        }
        if (active.path().empty() || active.path() != path) return Outcome::NotLoaded;
        nlohmann::json now;
        try {
            // A file that does not parse, or would not load completely (an entry that is null or a
            // number, a bad field value, an unknown component), changes nothing.
            now = Assets::ReadJson(path);
            SceneManager::CheckSceneFile(now, path);
        } catch (const AssetError& e) {
            _errors[path] = e.what();
            Note(std::string(e.what()) + " (the scene stays as it is)", true);
            return Outcome::Failed;
        }
        _errors.erase(path);
        if (_scene == nullptr && active.loadErrors() > 0) {
            // The live scene was built from a bad version, with the objects that failed left out
            // (a level without its canvas cannot even start): the good version replaces it now.
            Note(path + ": the scene had loaded with errors; loading it again from the good version", false);
            _offer.clear();
            SceneManager::LoadScene(active.name());
            return Outcome::Replaced;
        }
        int applied = 0;
        if (_scene != nullptr && _scenePath == path && ApplySceneChange(now, applied)) {
            // Only a version set completely on the live objects becomes the one to compare with.
            _scene = std::make_shared<const nlohmann::json>(std::move(now));
            if (_offer == path) _offer.clear();  // back to what the live objects show
            Note(path + ": " + std::to_string(applied) + " change(s) set on the live objects" + took(),
                 false);
            return Outcome::InPlace;
        }
        Offer(path);
        return Outcome::SceneOffer;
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
    Note(path + ": " + summary + took(), false);
    if (outcome == Outcome::SceneOffer) Offer(path);
    return outcome;
}

void AssetWatcher::SceneLoaded(const Scene& scene) {
    _scenePath = scene.path();
    _scene.reset();
    // What the live objects were built from, when the build had no errors (the scene manager may
    // have built the last good version of a file that is bad now). A scene loaded with errors is
    // not the file: a later good version is then offered as a reload.
    if (_scenePath.empty() || scene.loadErrors() > 0) return;
    _scene = SceneManager::CompleteContent(_scenePath);
}

namespace {

// Falls back to a shared empty array when the key is missing or holds something else, so callers
// can compare and loop without checks. It is static because a reference to it is returned.
const nlohmann::json& Items(const nlohmann::json& entry, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = entry.find(key);
    return it != entry.end() && it->is_array() ? *it : empty;
}

// The child (or, for `parent` null, the root of `scene`) named `name`, the `nth` of that name.
GameObject* FindLive(Scene& scene, GameObject* parent, const std::string& name, int nth) {
    // The order of the tests matters: nth-- runs only for live objects with the right name. For
    // nth = 1 among A, B, A the first A lowers it to 0 and the second A is picked.
    auto pick = [&](GameObject* o) {
        return o != nullptr && !o->isDestroyPending() && o->name() == name && nth-- == 0;
    };
    if (parent == nullptr) {
        for (GameObject* root : scene.rootObjects())
            if (pick(root)) return root;
        return nullptr;
    }
    for (Transform* child : parent->transform().children())
        if (pick(&child->gameObject())) return &child->gameObject();
    return nullptr;
}

// A scene change is applied all or nothing: a first pass (apply false) only finds out whether
// every difference can be set on the live objects; the second sets them. So the live objects always
// match the last version that was applied, the one a later version is compared with.
struct SceneDiff {
    bool apply = false;
    int applied = 0;
    bool complete = true;
    void Miss(const std::string& what) {
        if (complete) Log::Info("AssetWatcher: needs a scene reload: " + what);
        complete = false;
    }
};

void DiffComponent(Component& live, const nlohmann::json& was, const nlohmann::json& now,
                   const std::string& where, SceneDiff& diff) {
    const TypeInfo* info = TypeRegistry::Of(live);
    if (info == nullptr || info->load == nullptr) return diff.Miss(where + ": not a reflected component");
    const std::vector<FieldInfo> fields = InspectComponent(live);
    for (auto it = was.begin(); it != was.end(); ++it)
        if (!now.contains(it.key())) diff.Miss(where + "/" + it.key() + " removed");
    for (auto it = now.begin(); it != now.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "id") continue;
        auto old = was.find(key);
        if (old != was.end() && *old == *it) continue;
        const std::string field = where + "/" + key;
        if (key == "enabled") {
            auto* b = dynamic_cast<Behaviour*>(&live);
            if (b == nullptr || !it->is_boolean()) {
                diff.Miss(field);
                continue;
            }
            if (diff.apply) b->SetEnabled(it->get<bool>());
            ++diff.applied;
            continue;
        }
        bool reference = false;
        for (const FieldInfo& f : fields)
            if (f.name == key)
                reference = f.type.rfind("Ref<", 0) == 0 || f.type.rfind("vector<Ref<", 0) == 0;
        if (reference) {
            diff.Miss(field + " (an object reference)");
            continue;
        }
        LoadContext ctx(field);
        try {
            if (diff.apply) info->load(info->fromComponent(&live), nlohmann::json{{key, *it}}, ctx, nullptr);
            ++diff.applied;
        } catch (const std::exception& e) {
            diff.Miss(field + ": " + e.what());
        }
    }
}

// Declared ahead because DiffObjects and DiffObject call each other down the tree.
void DiffObject(GameObject& live, const nlohmann::json& was, const nlohmann::json& now,
                const std::string& where, SceneDiff& diff);

// Pairs entries by their index in both lists, then finds the live object by name. Lists of
// different length are not applied at all; a changed name stops at that index, with the objects
// before it already handled.
void DiffObjects(Scene& scene, GameObject* parent, const nlohmann::json& was, const nlohmann::json& now,
                 const std::string& where, SceneDiff& diff) {
    if (was.size() != now.size()) return diff.Miss(where + ": objects added or removed");
    std::map<std::string, int> seen;  // objects of one name are matched in order
    for (size_t i = 0; i < now.size(); ++i) {
        const std::string name = now[i].value("name", std::string("GameObject"));
        if (was[i].value("name", std::string("GameObject")) != name)
            return diff.Miss(where + ": objects renamed or reordered");
        // The count starts at 0, so two objects named "Coin" look for nth 0 and 1. It must also
        // rise for unchanged entries, or a changed second Coin would be matched to the first.
        GameObject* live = FindLive(scene, parent, name, seen[name]++);
        if (live == nullptr) {
            diff.Miss(where + "/" + name + ": not in the live scene");
            continue;
        }
        // An entry contains its children, so equal entries mean that the whole subtree can be
        // skipped.
        if (was[i] != now[i]) DiffObject(*live, was[i], now[i], where + "/" + name, diff);
    }
}

void DiffObject(GameObject& live, const nlohmann::json& was, const nlohmann::json& now,
                const std::string& where, SceneDiff& diff) {
    for (const char* key : {"template", "tag", "id"})
        if (was.value(key, nlohmann::json()) != now.value(key, nlohmann::json()))
            diff.Miss(where + "/" + key);
    if (was.value("active", true) != now.value("active", true)) {
        if (diff.apply) live.SetActive(now.value("active", true));
        ++diff.applied;
    }
    if (was.value("layer", nlohmann::json()) != now.value("layer", nlohmann::json())) {
        const auto layer = now.value("layer", nlohmann::json(0));
        if (layer.is_number_integer()) {
            if (diff.apply) live.SetLayer(layer.get<int>());
            ++diff.applied;
        } else {
            diff.Miss(where + "/layer");
        }
    }
    const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json& t0 = was.contains("transform") ? was["transform"] : none;
    const nlohmann::json& t1 = now.contains("transform") ? now["transform"] : none;
    if (t0 != t1) {
        LoadContext ctx(where + "/transform");
        try {
            Vector3 p(0), s(1);
            Quaternion q(1, 0, 0, 0);
            if (t1.contains("position")) FieldTraits<Vector3>::Load(p, t1["position"], ctx);
            if (t1.contains("rotation")) FieldTraits<Quaternion>::Load(q, t1["rotation"], ctx);
            if (t1.contains("scale")) FieldTraits<Vector3>::Load(s, t1["scale"], ctx);
            if (diff.apply) {
                live.transform().SetLocalPosition(p);
                live.transform().SetLocalRotation(q);
                live.transform().SetLocalScale(s);
            }
            ++diff.applied;
        } catch (const std::exception& e) {
            diff.Miss(where + "/transform: " + e.what());
        }
    }
    const nlohmann::json& c0 = Items(was, "components");
    const nlohmann::json& c1 = Items(now, "components");
    if (c0 != c1) {
        if (c0.size() != c1.size()) {
            diff.Miss(where + ": components added or removed");
        } else {
            std::map<std::string, int> seen;  // components of one type are matched in order
            for (size_t i = 0; i < c1.size(); ++i) {
                const std::string type = c1[i].value("type", std::string());
                if (c0[i].value("type", std::string()) != type) {
                    diff.Miss(where + ": components changed type");
                    continue;
                }
                int nth = seen[type]++;
                Component* match = nullptr;
                for (Component* c : live.components())
                    if (c->typeName() == type && nth-- == 0) match = c;
                if (match == nullptr) {
                    diff.Miss(where + "/" + type + ": not on the live object");
                    continue;
                }
                if (c0[i] != c1[i]) DiffComponent(*match, c0[i], c1[i], where + "/" + type, diff);
            }
        }
    }
    const nlohmann::json& k0 = Items(was, "children");
    const nlohmann::json& k1 = Items(now, "children");
    if (k0 != k1) DiffObjects(*live.scene(), &live, k0, k1, where, diff);
}

}  // namespace

bool AssetWatcher::ApplySceneChange(const nlohmann::json& now, int& applied) {
    applied = 0;
    const nlohmann::json& was = *_scene;
    const nlohmann::json none = nlohmann::json::object();
    // Both versions have passed SceneManager::CheckSceneFile: objects, components and children are
    // arrays of objects wherever they appear.
    for (bool apply : {false, true}) {
        SceneDiff diff;
        diff.apply = apply;
        if (was.value("settings", none) != now.value("settings", none)) diff.Miss("settings");
        DiffObjects(SceneManager::ActiveScene(), nullptr, Items(was, "objects"), Items(now, "objects"), "",
                    diff);
        if (!diff.complete) return false;
        applied = diff.applied;
    }
    return true;
}

int AssetWatcher::Rebind(const std::string& path) {
    int count = 0;
    auto rebindTree = [&](GameObject& root) {
        ForEachObject(root, [&](GameObject& o) {
            for (Component* c : o.components()) {
                const TypeInfo* info = TypeRegistry::Of(*c);
                if (info == nullptr || info->load == nullptr) continue;
                void* object = info->fromComponent(c);
                count += RebindFields(
                    InspectComponent(*c), path, o.name() + "." + info->name,
                    [&](const nlohmann::json& j, LoadContext& ctx) { info->load(object, j, ctx, nullptr); });
            }
        });
    };
    for (Scene* scene : SceneManager::LiveScenes())
        for (GameObject* root : scene->rootObjects())
            if (root != nullptr) rebindTree(*root);
    Assets::ForEachCached(
        [&](std::type_index type, const std::string& owner, const std::shared_ptr<void>& object) {
            // Templates too: objects made from one later must get the new asset, not the one the
            // template held when it loaded (a restored file would otherwise never reach them).
            if (type == std::type_index(typeid(Template))) {
                if (object != nullptr && owner != path)
                    rebindTree(static_cast<Template*>(object.get())->root());
                return;
            }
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
    // Adding at the back and trimming at the front keeps the newest 12 lines.
    _recent.push_back(line);
    while (_recent.size() > kRecentLines) _recent.pop_front();
}

// _offer is one text with paths separated by ", ". A path already in it is not added or logged
// again, so repeated saves make one offer.
void AssetWatcher::Offer(const std::string& path) {
    if (_offer.find(path) != std::string::npos) return;
    _offer += (_offer.empty() ? "" : ", ") + path;
    Log::Info("AssetWatcher: " + path + " changed: reload the scene to see it");
}

// The offer is cleared even when the active scene has no name and so cannot be loaded again.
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

// Clears only the status; the watches and the scene baseline stay, so hot reload goes on.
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
    void OnSceneLoaded(Scene& scene) override {
        if (AssetWatcher::Instance().watching()) AssetWatcher::Instance().SceneLoaded(scene);
    }
    void Shutdown() override { AssetWatcher::Instance().Stop(); }

private:
    std::function<bool()> _enabled;
};

}  // namespace

void RegisterAssetWatchModule(std::function<bool()> enabled) {
    EngineModules::Register(std::make_unique<AssetWatchModule>(std::move(enabled)));
}

}  // namespace engine

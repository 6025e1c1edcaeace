/*
 * Replaces the loaded scene with one built from a JSON file, while a second, persistent scene
 * stays in place. LoadScene records a name in the shared state, and ProcessPendingLoad later hands
 * it to LoadSceneNow. That reads and checks the file before touching anything live, swaps in a new
 * scene, unloads the old one, builds the objects, resolves their references and then runs the
 * creation hooks. The content of the last load without errors is kept as a fallback.
 */
#include "engine/scene/SceneManager.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/detail/ObjectBuilder.h"

namespace engine {

namespace {

struct ManagerState {
    std::unique_ptr<Scene> loaded;
    std::unique_ptr<Scene> persistent;
    std::string pending;
    bool hasPending = false;
    // The scene file last loaded without errors and its content: loading it again (a restart) after
    // the file has gone bad (a save in an editor, hot reload) builds this instead of a scene with
    // holes. One scene only: a level's parsed content is megabytes.
    std::string completePath;
    std::shared_ptr<const nlohmann::json> complete;
    // The scene whose last requested load failed for its file (cleared by any load that succeeds).
    std::string failed;
};

ManagerState& State() {
    static auto* s = new ManagerState();  // never freed: see ObjectSlots
    return *s;
}

// Destroys the roots in at most 8 passes, since an OnDestroy may add a root to this scene. The
// limit ends the loop when hooks keep adding; what is left then is freed by the Scene destructor.
void DestroyRoots(Scene& scene) {
    // Copy: hooks may add or remove roots while the scene goes.
    for (int guard = 0; guard < 8 && scene.rootCount() > 0; ++guard) {
        const std::vector<GameObject*>& roots = scene.rootObjects();
        // Refs, because destroying one root may destroy another that comes later in the list; its
        // Ref then yields null and is skipped.
        std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
        for (auto& r : refs)
            if (GameObject* go = r.get()) SceneRuntime::DestroyObjectNow(*go);
    }
}

// Takes ownership, so the scene is freed on return. Modules are told first, while the objects
// still exist. Null is accepted: nothing was loaded before.
void Unload(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    for (EngineModule* m : EngineModules::All()) m->OnSceneUnloading(*scene);
    DestroyRoots(*scene);
}

// The top level of a scene file: an object of "objects" (an array) and "settings" (an object).
// Throws AssetError naming the first problem.
void SceneShape(const nlohmann::json& root, const std::string& path, const nlohmann::json*& objects,
                const nlohmann::json*& settings) {
    // The results point into `root`, which must outlive them and stay unmodified. A key that is
    // absent leaves its pointer as the caller set it, so callers start from null.
    LoadContext check(path);
    if (!root.is_object()) check.Fail("expected an object with \"objects\" (and optionally \"settings\")");
    for (auto it = root.begin(); it != root.end(); ++it) {
        LoadContext::Scope scope(check, it.key());
        if (it.key() == "objects") {
            if (!it->is_array()) check.Fail("expected an array of objects");
            objects = &*it;
        } else if (it.key() == "settings") {
            if (!it->is_object()) check.Fail("expected an object");
            settings = &*it;
        } else {
            check.Fail("no scene field of this name (fields: objects, settings)");
        }
    }
}

}  // namespace

void SceneManager::CheckSceneFile(const nlohmann::json& root, const std::string& path) {
    const nlohmann::json* objects = nullptr;
    const nlohmann::json* settings = nullptr;
    SceneShape(root, path, objects, settings);
    if (objects == nullptr) return;
    // Built strictly (the first error throws) into a dormant scene, where nothing runs, then dropped.
    Scene scratch("check:" + path, SceneKind::Dormant);
    LoadContext ctx(path);
    ctx.SetAllowsReferences(true);
    detail::BuildState st(ctx, true);
    try {
        LoadContext::Scope scope(ctx, "objects");
        for (size_t i = 0; i < objects->size(); ++i) {
            LoadContext::Scope index(ctx, i);
            detail::BuildObject((*objects)[i], scratch, nullptr, st);
        }
        detail::ResolveReferences(st);
    } catch (...) {
        DestroyRoots(scratch);
        throw;
    }
    DestroyRoots(scratch);
}

std::string SceneManager::ScenePath(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

bool SceneManager::SceneExists(std::string_view name) {
    // An empty name would otherwise look for "scenes/.json".
    return !name.empty() && Assets::Exists(ScenePath(name));
}

Scene& SceneManager::ActiveScene() {
    auto& s = State();
    // Created on first use, and again when asked for after UnloadAll.
    if (!s.loaded) s.loaded = std::make_unique<Scene>("", SceneKind::Loaded);
    return *s.loaded;
}

Scene& SceneManager::PersistentScene() {
    auto& s = State();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", SceneKind::Persistent);
    return *s.persistent;
}

std::vector<Scene*> SceneManager::LiveScenes() {
    auto& s = State();
    std::vector<Scene*> out;
    if (s.loaded) out.push_back(s.loaded.get());
    if (s.persistent) out.push_back(s.persistent.get());
    return out;
}

bool SceneManager::HasPendingLoad() {
    return State().hasPending;
}
const std::string& SceneManager::PendingLoad() {
    return State().pending;
}

bool SceneManager::LoadScene(std::string_view name) {
    char line[64];
    std::snprintf(line, sizeof line, ") frame=%ld time=%.3f", Time::FrameCount(),
                  Time::RealtimeSinceStartup());
    Log::Info("SceneManager.LoadScene(" + std::string(name) + line);
    // A refused name leaves an earlier request standing: after LoadScene("A"), a call with an
    // unknown name still ends in A being loaded.
    if (!SceneExists(name)) {
        Log::Error("SceneManager.LoadScene: no scene named \"" + std::string(name) + "\" (" +
                   ScenePath(name) + " not found); nothing is replaced");
        return false;
    }
    auto& s = State();
    s.pending = std::string(name);
    s.hasPending = true;
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const std::string path = ScenePath(name);
    if (!SceneExists(name)) {
        Log::Error("SceneManager: no scene named \"" + std::string(name) + "\" (" + path + " not found)");
        return false;
    }
    auto& s = State();
    nlohmann::json root;
    const nlohmann::json* objects = nullptr;
    const nlohmann::json* settings = nullptr;
    // A shared copy, so the content stays alive even if the state drops it below. Null when
    // another scene was the last to load completely.
    const std::shared_ptr<const nlohmann::json> known = s.completePath == path ? s.complete : nullptr;
    try {
        root = Assets::ReadJson(path);
        // Changed since it last loaded completely: checked before anything is replaced.
        if (known != nullptr && *known != root) CheckSceneFile(root, path);
        SceneShape(root, path, objects, settings);
    } catch (const AssetError& e) {
        if (known == nullptr) {
            Log::Error(e.what());
            s.failed = std::string(name);
            return false;
        }
        Log::Error(std::string(e.what()) +
                   " (the scene is built from the last version that loaded completely)");
        root = *known;
        // SceneShape may have set a pointer before it threw, as with a good "objects" followed by
        // a "settings" that is an array. Both are cleared because they referred to the content
        // just replaced.
        objects = settings = nullptr;
        SceneShape(root, path, objects, settings);
    }

    std::unique_ptr<Scene> old = std::move(s.loaded);
    // The new scene is in place, settings included, before the old one goes, so ActiveScene
    // already returns it to hooks that run during the unload.
    s.loaded = std::make_unique<Scene>(std::string(name), SceneKind::Loaded);
    Scene& scene = *s.loaded;
    scene._path = path;
    if (settings != nullptr) *scene._settings = *settings;
    Unload(std::move(old));

    LoadContext ctx(path);
    ctx.SetAllowsReferences(true);
    // Not strict: a bad entry is counted in st.errors and the rest still load.
    detail::BuildState st(ctx, false);
    if (objects != nullptr) {
        LoadContext::Scope scope(ctx, "objects");
        for (size_t i = 0; i < objects->size(); ++i) {
            LoadContext::Scope index(ctx, i);
            detail::BuildObject((*objects)[i], scene, nullptr, st);
        }
    }
    // After the loop, when the objects that references may point to have been built.
    detail::ResolveReferences(st);
    scene._loadErrors = st.errors;
    s.failed.clear();
    // Unchanged content keeps the existing copy instead of duplicating it. A load with errors
    // drops the remembered content if it belongs to the same path; another scene's content stays.
    if (st.errors == 0) {
        s.completePath = path;
        s.complete =
            known != nullptr && *known == root ? known : std::make_shared<const nlohmann::json>(root);
    } else if (s.completePath == path) {
        s.completePath.clear();
        s.complete.reset();
    }
    // Awake and OnEnable run here, with the whole scene built and its references resolved; modules
    // hear of the scene after that.
    SceneRuntime::CompleteConstruction(scene.rootObjects());
    for (EngineModule* m : EngineModules::All()) m->OnSceneLoaded(scene);
    return true;
}

const std::string& SceneManager::FailedLoad() {
    return State().failed;
}

std::shared_ptr<const nlohmann::json> SceneManager::CompleteContent(std::string_view path) {
    auto& s = State();
    return s.completePath == path ? s.complete : nullptr;
}

bool SceneManager::ProcessPendingLoad() {
    auto& s = State();
    if (!s.hasPending) return false;
    // The request is cleared before the load, so a LoadScene called from a hook during it is kept
    // for the next call.
    const std::string name = std::move(s.pending);
    s.pending.clear();
    s.hasPending = false;
    return LoadSceneNow(name);
}

void SceneManager::UnloadAll() {
    auto& s = State();
    s.pending.clear();
    s.hasPending = false;
    Unload(std::move(s.loaded));
    if (s.persistent) {
        // Emptied while still held by the state, so hooks that ask for PersistentScene get this
        // one and not a new one.
        DestroyRoots(*s.persistent);
        s.persistent.reset();
    }
}

}  // namespace engine

// SceneManager: scenes by name and the request to replace them.
//
// A scene's name is its path under assets/scenes/ without ".json" ("Init", "levels/Level1",
// "tests/Hooks"). LoadScene only records the request (and logs
// "SceneManager.LoadScene(NAME) frame=F time=T"); at the end of the frame every loaded scene is
// destroyed (OnDisable/OnDestroy of its behaviours, modules told first) and the requested one is
// built, its creation hooks run, and modules get OnSceneLoaded. Objects of the persistent scene are
// untouched: their behaviours keep running and are not created again. Several requests in one frame:
// the last one wins. An unknown name is a logged error and changes nothing. The scene last loaded
// without errors, loaded again after its file has gone bad, is not built with holes: its last good
// content is.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class SceneManager {
public:
    // Requests a replacement after the current frame. False (and an error) when no such scene file.
    static bool LoadScene(std::string_view name);
    static bool SceneExists(std::string_view name);
    static std::string ScenePath(std::string_view name);  // "scenes/<name>.json"

    // The scene new objects go to: the last loaded one (an empty scene before any load).
    static Scene& ActiveScene();
    static Scene& PersistentScene();
    // Loaded scenes followed by the persistent one.
    static std::vector<Scene*> LiveScenes();
    static bool HasPendingLoad();
    // Throws AssetError (file, pointer, what) unless the content `root` of the scene file `path`
    // would load completely: its shape, then every object entry (components, fields, children,
    // templates, references). Nothing live is touched (hot reload checks a changed scene with it).
    static void CheckSceneFile(const nlohmann::json& root, const std::string& path);
    // The content of the scene file `path` ("scenes/x.json") when it was the last scene loaded
    // without errors, or null. Loading it again once the file has gone bad builds this content
    // instead (logged).
    static std::shared_ptr<const nlohmann::json> CompleteContent(std::string_view path);
    // The name of the scene whose last requested load failed because its file could not be read
    // (the scene before it stays); "" once a load succeeds. Hot reload loads it when the file is good.
    static const std::string& FailedLoad();
    static const std::string& PendingLoad();

    // ---- driven by the app and the test harness ----------------------------------------------
    // Replaces every loaded scene with `name` now (the first scene; tests). False when it does not
    // exist or its file cannot be read; a file with some bad objects still loads the rest.
    static bool LoadSceneNow(std::string_view name);
    // End of frame: carries out the pending request, if any. True when a scene was replaced.
    static bool ProcessPendingLoad();
    // Destroys every live object (with hooks) and forgets the pending request (tests, shutdown).
    static void UnloadAll();
};

}  // namespace engine

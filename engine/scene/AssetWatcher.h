// AssetWatcher: hot reload. While the game runs, files changed under the assets folder are read
// again and what was loaded from them is brought up to date, without a restart.
//
//   - Changes are seen through inotify on the assets folder and every folder below it (folders
//     made later are added as they appear). Poll, called once a frame by the module, reads them
//     without blocking and applies each changed .json file once, however often it was written.
//   - A file is applied as every type it is cached as (Assets::CachedTypes); one that nothing has
//     loaded yet needs nothing (its first load reads the new content). All types are parsed first:
//     if any fails, nothing changes, the old data stays and the error is kept (errors(), the
//     debug window) and logged. The next good save of the file clears it.
//   - How the new content reaches live objects:
//       reflected records (configuration)  copied field by field into the cached object, which
//                                           systems and components hold: they see it at once
//       kinds with an in-place rule        the kind's rule (materials; clips whose bone curves
//                                           are unchanged), see Assets::SetReloadInPlace
//       any other kind (sprites, templates) a new object is cached, and every asset-path field of
//                                           the live components and cached records that names
//                                           the file is loaded again, so they hold the new one
//   - The active scene's own file is compared with the content it had when the scene loaded:
//     changed component fields (through the same loader, so particle settings, lights, colours,
//     numbers...), transforms, active flags and layers of objects the two versions share are set
//     on the live objects. What cannot be set that way (objects or components added, removed or
//     renamed, object references, a field removed) and any change to a template cannot be applied
//     to objects already made: a reload of the current scene is offered (reloadOffer();
//     AcceptSceneReload loads it again, DismissSceneReload forgets the offer). A change is set
//     wholly or not at all, so the live objects always match the version last applied.
//   - A scene file that would not load completely (SceneManager::CheckSceneFile: an entry that is
//     null or a number, a bad field) is refused and the scene stays. A scene that was loaded with
//     errors (objects left out) is loaded again as soon as its file is good, and so is a scene the
//     game asked for while its file could not be read (SceneManager::FailedLoad).
//
// Everything runs on the main thread, between frames (the module's BeginFrame).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class AssetWatcher {
public:
    static AssetWatcher& Instance();

    // Starts watching the assets folder (Paths::AssetsRoot()). False, with a logged warning, when
    // inotify is not available; the game then runs without hot reload.
    bool Start();
    void Stop();
    bool watching() const { return _fd >= 0; }

    // Reads the changes that arrived since the last call and applies them.
    void Poll();

    enum class Outcome {
        NotLoaded,   // nothing had loaded the file: nothing to update
        InPlace,     // live objects show the new content
        Replaced,    // new content cached; asset fields naming the file were pointed at it
        SceneOffer,  // a template or the active scene: a scene reload is offered
        Failed,      // the file is bad (or refused): the old data stays, see errors()
        Ignored,     // not an asset file (not .json), or outside the assets folder
    };
    // Applies the current content of one file (a path relative to the assets folder) now.
    Outcome Reload(const std::string& path);

    // Files whose last change could not be applied, with the message: path -> error.
    const std::map<std::string, std::string>& errors() const { return _errors; }
    // The last results as lines for people ("materials/door.json: material updated in place").
    const std::deque<std::string>& recent() const { return _recent; }

    // The offered scene reload: why (the changed files), empty when none is offered.
    const std::string& reloadOffer() const { return _offer; }
    void AcceptSceneReload();
    void DismissSceneReload();

    // Forgets errors, results and the offer (tests).
    void ClearStatus();
    // Remembers the active scene's file as loaded, to compare a later version with (the module
    // calls it for every loaded scene).
    void SceneLoaded(const Scene& scene);

private:
    AssetWatcher() = default;
    void AddWatch(const std::string& dir);
    void Note(const std::string& line, bool error);
    void Offer(const std::string& path);
    // Points every asset-path field naming `path` at the newly cached object; returns how many.
    int Rebind(const std::string& path);

    // Sets the differences between the remembered and the new scene file on the live objects;
    // false when some could not be set.
    bool ApplySceneChange(const nlohmann::json& now, int& applied);

    int _fd = -1;
    std::string _scenePath;                        // the active scene's file
    std::shared_ptr<const nlohmann::json> _scene;  // its content as loaded (or last applied)
    std::map<int, std::string> _dirs;  // inotify watch -> folder relative to the assets root ("" = root)
    std::map<std::string, std::string> _errors;
    std::deque<std::string> _recent;
    std::string _offer;
};

// Registers the engine module that starts the watcher when `enabled()` says so (asked once, at
// start-up, after the command line is read) and polls it every frame.
void RegisterAssetWatchModule(std::function<bool()> enabled);

}  // namespace engine

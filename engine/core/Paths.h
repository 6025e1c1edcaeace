// Where the game keeps its files: the persistent data directory ($XDG_DATA_HOME/gatesling, by
// default ~/.local/share/gatesling, or --data-dir), a cache folder and the read-only assets folder.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
    // The persistent data directory, without a trailing slash. Created on first use when missing.
    static std::string PersistentDataPath();
    // Overrides the directory (the --data-dir option and tests). An empty path restores the default.
    static void SetPersistentDataPath(const std::string& path);

    // Folder for files the game can always make again (baked navmeshes): $GATESLING_CACHE_DIR when
    // set (empty: no cache), else $XDG_CACHE_HOME/gatesling, else ~/.cache/gatesling. Empty when
    // there is none; not created here.
    static std::filesystem::path CacheRoot();

    // Root of the assets folder: $GATESLING_ASSETS_DIR when set, else the folder compiled in
    // (the source tree's assets/), else ./assets.
    static std::filesystem::path AssetsRoot();
    static void SetAssetsRoot(const std::filesystem::path& path);
};

}  // namespace engine

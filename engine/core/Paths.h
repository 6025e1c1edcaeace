// Where the game keeps its files: the persistent data directory ($XDG_DATA_HOME/gatesling, by
// default ~/.local/share/gatesling, or --data-dir) and the read-only assets folder.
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

    // Root of the assets folder: $GATESLING_ASSETS_DIR when set, else the folder compiled in
    // (the source tree's assets/), else ./assets.
    static std::filesystem::path AssetsRoot();
    static void SetAssetsRoot(const std::filesystem::path& path);
};

}  // namespace engine

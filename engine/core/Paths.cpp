/*
 * Resolves the data, assets and cache folders afresh on each call, taking the first source that
 * applies: a stored override (data and assets only), then environment variables, then fallbacks.
 * Only the data folder is created on disk.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string& DataOverride() {
    static std::string path;
    return path;
}

std::filesystem::path& AssetsOverride() {
    static std::filesystem::path path;
    return path;
}

std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gatesling";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/gatesling";
    return "./gatesling-data";
}

}  // namespace

std::string Paths::PersistentDataPath() {
    // Trailing slashes are cut, but a lone "/" stays: "/data//" becomes "/data".
    std::string path = DataOverride().empty() ? DefaultDataPath() : DataOverride();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::filesystem::create_directories(path, ec);
        // Failure is only logged; the path is returned all the same.
        if (ec) Log::Error("Paths: cannot create the data directory " + path + ": " + ec.message());
    }
    return path;
}

void Paths::SetPersistentDataPath(const std::string& path) {
    DataOverride() = path;
}

std::filesystem::path Paths::AssetsRoot() {
    if (!AssetsOverride().empty()) return AssetsOverride();
    if (const char* env = std::getenv("GATESLING_ASSETS_DIR"); env && *env) return env;
#ifdef GATESLING_ASSETS_DIR
    // The compiled-in folder counts only if it exists on this machine; otherwise the relative
    // fallback is used.
    if (std::error_code ec; std::filesystem::is_directory(GATESLING_ASSETS_DIR, ec))
        return GATESLING_ASSETS_DIR;
#endif
    return "assets";
}

std::filesystem::path Paths::CacheRoot() {
    // No `*env` test here, unlike the other lookups: a variable set to empty must yield an empty
    // path, not fall through to the next source.
    if (const char* env = std::getenv("GATESLING_CACHE_DIR")) return env;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "gatesling";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache/gatesling";
    return {};
}

void Paths::SetAssetsRoot(const std::filesystem::path& path) {
    AssetsOverride() = path;
}

}  // namespace engine

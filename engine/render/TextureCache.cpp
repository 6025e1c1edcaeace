/*
 * Loads an image on the first request for its path and hands out raw pointers to textures it owns;
 * they stay valid until Clear, which also drops the two built-in textures. The path is the key
 * exactly as given, and the first request also fixes the wrap mode.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

Texture* TextureCache::Get(const std::string& path, bool repeat) {
    if (path.empty()) return nullptr;
    auto it = _textures.find(path);
    // A null entry marks an earlier failed load, so a bad file is neither read nor reported again
    // until Clear.
    if (it != _textures.end()) return it->second ? it->second.get() : Placeholder();
    std::filesystem::path full(path);
    if (full.is_relative()) full = Paths::AssetsRoot() / full;
    std::string error;
    Bitmap bmp = Bitmap::Load(full.string(), &error);
    if (bmp.empty()) {
        Log::Error("Texture: cannot load '" + path + "': " + error);
        _textures[path] = nullptr;
        return Placeholder();
    }
    auto tex = std::make_unique<Texture>();
    tex->Upload(bmp, true, repeat);
    Texture* raw = tex.get();
    _textures[path] = std::move(tex);
    return raw;
}

Texture* TextureCache::Placeholder() {
    if (!_placeholder) {
        _placeholder = std::make_unique<Texture>();
        _placeholder->Upload(Bitmap::Placeholder(), false, true);
    }
    return _placeholder.get();
}

Texture* TextureCache::White() {
    if (!_white) {
        _white = std::make_unique<Texture>();
        _white->Upload(Bitmap(1, 1, {255, 255, 255, 255}), false);
    }
    return _white.get();
}

void TextureCache::Clear() {
    _textures.clear();
    _placeholder.reset();
    _white.reset();
}

}  // namespace engine

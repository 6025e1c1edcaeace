// Textures by asset path, loaded on first use. A missing or unreadable image logs one error
// naming it and yields the magenta checker, so it shows on screen instead of failing the frame.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    // `path` is relative to the assets folder (absolute paths are used as they are).
    Texture* Get(const std::string& path, bool repeat = false);
    Texture* Placeholder();
    Texture* White();  // 1 x 1 white, for untextured draws that need a bound sampler
    void Clear();

private:
    std::map<std::string, std::unique_ptr<Texture>> _textures;
    std::unique_ptr<Texture> _placeholder;
    std::unique_ptr<Texture> _white;
};

}  // namespace engine

// How a surface looks: a shader kind, a colour, an optional texture and, for ground planes, a grid.
// Materials are assets (assets/materials/*.json), shared by every renderer that names them; a
// renderer whose script changes its material gets its own copy first (see MeshRenderer).
//
// File format (every field optional, defaults below):
//   { "shader": "lit" | "unlit" | "greyscale", "color": [r, g, b, a], "texture": "sprites/x.png",
//     "uvScale": [1, 1], "gridSpacing": 0, "gridColor": [r, g, b, a], "castShadows": true }
// "greyscale" is the canvas look that draws an image in grey (luminance of its colours).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Reflection.h"

namespace engine {

enum class ShaderKind { Lit, Unlit, Greyscale };

class Material {
public:
    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::White();
    std::string texture;       // path below the assets folder; empty for none
    Vector2 uvScale{1, 1};     // texture repeats
    float gridSpacing = 0.0f;  // metres between grid lines drawn in world space; 0 = no grid
    Color gridColor{0, 0, 0, 0.25f};
    bool castShadows = true;
    std::string name;  // asset path it came from, or a description for copies

    // True when drawn with blending (colour alpha below 1).
    bool transparent() const { return color.a < 0.999f; }

    // Parses the JSON text of a material file; null with `error` naming the bad field.
    static std::shared_ptr<Material> Parse(const std::string& jsonText, const std::string& name,
                                           std::string* error);
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& name,
                                              std::string* error);
    // Loads assets/<path> through the asset cache; on failure logs ONE error naming the asset
    // (per path and run) and returns the magenta placeholder, so a broken reference shows
    // instead of crashing.
    static AssetRef<Material> Load(const std::string& path);
    // Registers the "material" asset kind (idempotent).
    static void RegisterAssetKind();
    static std::shared_ptr<Material> Placeholder();
    // The shared greyscale material for canvas images.
    static std::shared_ptr<Material> Greyscale();
    // Forgets cached loads (tests).
    static void ClearCache();
};

// A material field: a path that cannot be loaded becomes the placeholder (with one error) instead
// of failing the whole object.
template <>
struct FieldTraits<AssetRef<Material>> {
    static std::string TypeName() { return "AssetRef<material>"; }
    static void Load(AssetRef<Material>& ref, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            ref = AssetRef<Material>();
            return;
        }
        if (!j.is_string()) ctx.Fail("expected a material path (string) or null");
        ref = Material::Load(j.get<std::string>());
    }
    static void Copy(AssetRef<Material>& d, const AssetRef<Material>& s, CopyContext&) { d = s; }
    static std::string Text(const AssetRef<Material>& r) { return r ? r.path() : "null"; }
};

}  // namespace engine

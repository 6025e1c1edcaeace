// Sprites: images for the canvas, as assets (assets/sprites/*.json). A sprite is either read from
// a PNG or drawn procedurally from simple shapes, layered over each other, antialiased:
//
//   { "file": "sprites/logo.png", "border": [l, b, r, t] }
//   { "size": [128, 128], "border": [40, 40, 40, 40],
//     "layers": [ { "shape": "roundedRect", "radius": 40, "color": [1, 1, 1, 1] },
//                 { "shape": "star", "scale": 0.6, "color": "#ffd54a", "outline": 3,
//                   "outlineColor": [0.5, 0.3, 0, 1] } ] }
//   A single layer may be written at the top level instead of "layers".
//
// Shapes: rect, roundedRect (radius), circle, ring (thickness), star (points, innerRatio), coin,
// shield, arrow, heart, check, cross, triangle, dart (a slim fletched arrow), rock, spear. Each layer is
// centred and covers `scale` of the sprite (0..1, default 1); `offset` [x, y] moves it in pixels
// and `rotation` turns it counter-clockwise (degrees). Shapes are white unless coloured,
// so an Image's colour tints them. `border` gives the 9-slice margins in pixels (for Image type
// "sliced": corners keep their size while the middle stretches).
//
// A missing or malformed sprite file logs one error naming it and shows the magenta checker.
// Shapes are checked when the file loads but drawn when the pixels are first asked for (a texture
// upload): a headless run, which draws nothing, never spends time on them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Bitmap.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/SpriteShapes.h"

namespace engine {

class Sprite {
public:
    Vector4 border{0, 0, 0, 0};  // 9-slice margins in pixels: left, bottom, right, top
    std::string name;            // asset path
    bool placeholder = false;    // stands in for a sprite that could not be loaded

    int width() const { return _width; }  // known without drawing
    int height() const { return _height; }
    // The pixels; a procedural sprite's layers are drawn on the first call (main thread).
    const Bitmap& bitmap() const;
    void SetBitmap(Bitmap bitmap);
    // A procedural sprite: `layers` (each with its shape's name) drawn in order over a transparent
    // width x height bitmap when the pixels are first needed.
    void SetLayers(int width, int height, std::vector<std::pair<ShapeLayer, std::string>> layers);
    bool drawn() const { return _pending.empty(); }  // no layers waiting to be drawn

    Sprite() = default;
    Sprite(const Sprite&) = default;
    Sprite& operator=(const Sprite&) = default;
    // A sprite that goes (replaced by hot reload, or its last holder gone) is noted, so the canvas
    // renderer frees the GPU texture it made for it (TakeRetired) before that address can be reused.
    ~Sprite();
    static std::vector<const Sprite*> TakeRetired();

    // Parses a sprite description; throws AssetError through `ctx` on a bad field.
    static std::shared_ptr<Sprite> FromJson(const nlohmann::json& j, LoadContext& ctx);
    static std::shared_ptr<const Sprite> Placeholder();
    // Registers the "sprite" asset kind (idempotent).
    static void RegisterAssetKind();

private:
    mutable Bitmap _bitmap;
    mutable std::vector<std::pair<ShapeLayer, std::string>> _pending;  // layers not drawn yet
    int _width = 0;
    int _height = 0;
};

// Loads a sprite by path, never failing: logs one error per path and run and returns the
// placeholder when the asset cannot be loaded.
AssetRef<Sprite> LoadSpriteOrPlaceholder(const std::string& path);

// An Image's sprite field: a path that cannot be loaded becomes the placeholder (with one error)
// instead of failing the whole object.
template <>
struct FieldTraits<AssetRef<Sprite>> {
    static std::string TypeName() { return "AssetRef<sprite>"; }
    static void Load(AssetRef<Sprite>& ref, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            ref = AssetRef<Sprite>();
            return;
        }
        if (!j.is_string()) ctx.Fail("expected a sprite path (string) or null");
        ref = LoadSpriteOrPlaceholder(j.get<std::string>());
    }
    static void Copy(AssetRef<Sprite>& d, const AssetRef<Sprite>& s, CopyContext&) { d = s; }
    static std::string Text(const AssetRef<Sprite>& r) { return r ? r.path() : "null"; }
};

}  // namespace engine

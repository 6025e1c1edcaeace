/*
 * Turns sprite JSON into Sprite objects and manages their pixels from load to destruction.
 * FromJson either decodes an image at once or hands parsed layers to SetLayers, which leaves them
 * pending until bitmap() rasterises them. Destroyed sprites leave their addresses in a shared list
 * that TakeRetired empties. LoadSpriteOrPlaceholder sits on top, going through the asset registry
 * and swapping failures for one shared placeholder.
 */
#include "engine/ui/Sprite.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/ui/SpriteShapes.h"

namespace engine {

namespace {

void LoadLayer(ShapeLayer& layer, std::string& shapeName, const nlohmann::json& j, LoadContext& ctx) {
    static const std::set<std::string> kKeys = {"shape",   "color",        "scale",   "offset",
                                                "radius",  "thickness",    "points",  "innerRatio",
                                                "outline", "outlineColor", "rotation"};
    // Each key present is checked, so a misspelt field is an error rather than a silent default.
    // Fields left out keep the values the layer already has.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope scope(ctx, it.key());
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "shape") {
            if (!v.is_string() || !IsKnownShape(v.get<std::string>()))
                ctx.Fail(
                    "a shape name (rect, roundedRect, circle, ring, star, coin, shield, arrow, heart, check, "
                    "cross, triangle, dart, rock, spear)");
            shapeName = v.get<std::string>();
        } else if (k == "color") {
            FieldTraits<Color>::Load(layer.color, v, ctx);
        } else if (k == "outlineColor") {
            FieldTraits<Color>::Load(layer.outlineColor, v, ctx);
        } else if (k == "offset") {
            FieldTraits<Vector2>::Load(layer.offset, v, ctx);
        } else if (k == "points") {
            FieldTraits<int>::Load(layer.points, v, ctx);
        } else if (k == "rotation") {
            FieldTraits<float>::Load(layer.rotation, v, ctx);
        } else if (kKeys.count(k)) {
            // The remaining known keys are plain numbers that share one check against negatives.
            // Offset and rotation are handled earlier because they may be negative.
            float f = 0;
            FieldTraits<float>::Load(f, v, ctx);
            if (f < 0) ctx.Fail("a number >= 0");
            if (k == "scale")
                layer.scale = f;
            else if (k == "radius")
                layer.radius = f;
            else if (k == "thickness")
                layer.thickness = f;
            else if (k == "innerRatio")
                layer.innerRatio = f;
            else if (k == "outline")
                layer.outline = f;
        } else if (k != "size" && k != "border" && k != "layers" && k != "$type") {
            // The sprite-level keys are let through because a single-layer sprite passes its whole
            // top-level object here, not just a layer.
            ctx.Fail("a known sprite field (unknown \"" + k + "\")");
        }
    }
}

}  // namespace

namespace {
// Registered at load time too, so code that loads sprites through Assets directly finds the kind.
const bool g_kindRegistered = (Sprite::RegisterAssetKind(), true);
}  // namespace

// Sources are tried in the order file, layers, shape, and the first one found wins. The border is
// read before that choice because both image and procedural sprites use it.
std::shared_ptr<Sprite> Sprite::FromJson(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("a sprite object");
    auto sprite = std::make_shared<Sprite>();
    sprite->name = ctx.file();
    if (auto b = j.find("border"); b != j.end()) {
        LoadContext::Scope scope(ctx, "border");
        FieldTraits<Vector4>::Load(sprite->border, *b, ctx);
    }
    if (auto f = j.find("file"); f != j.end()) {
        LoadContext::Scope scope(ctx, "file");
        if (!f->is_string()) ctx.Fail("an image path (string)");
        std::string error;
        Bitmap image = Bitmap::Load((Paths::AssetsRoot() / f->get<std::string>()).string(), &error);
        if (image.empty()) ctx.Fail("a readable PNG (" + error + ")");
        sprite->SetBitmap(std::move(image));
        // Returning here means the size comes from the decoded image; any size or layers in the
        // same object are not read.
        return sprite;
    }
    Vector2 size(128, 128);
    if (auto s = j.find("size"); s != j.end()) {
        LoadContext::Scope scope(ctx, "size");
        FieldTraits<Vector2>::Load(size, *s, ctx);
        // Checked before the cast to int in SetLayers's arguments, which drops fractions: 100.7
        // becomes 100, and the lower bound of 1 keeps the result from reaching 0.
        if (size.x < 1 || size.y < 1 || size.x > 2048 || size.y > 2048)
            ctx.Fail("a size between 1 and 2048 pixels");
    }
    std::vector<std::pair<ShapeLayer, std::string>> layers;
    if (auto l = j.find("layers"); l != j.end()) {
        LoadContext::Scope scope(ctx, "layers");
        if (!l->is_array()) ctx.Fail("an array of layers");
        for (size_t i = 0; i < l->size(); ++i) {
            LoadContext::Scope item(ctx, i);
            if (!(*l)[i].is_object()) ctx.Fail("a layer object");
            layers.emplace_back();
            // The shape used when a layer names none; LoadLayer overwrites it if the key is
            // present.
            layers.back().second = "rect";
            LoadLayer(layers.back().first, layers.back().second, (*l)[i], ctx);
        }
    } else if (j.contains("shape")) {
        layers.emplace_back();
        layers.back().second = "rect";
        LoadLayer(layers.back().first, layers.back().second, j, ctx);
    } else {
        ctx.Fail("\"file\", \"shape\" or \"layers\"");
    }
    sprite->SetLayers(static_cast<int>(size.x), static_cast<int>(size.y), std::move(layers));
    return sprite;
}

namespace {
std::vector<const Sprite*>& Retired() {
    static auto* retired = new std::vector<const Sprite*>();  // never freed: sprites die at exit too
    return *retired;
}
}  // namespace

// Every destroyed sprite is recorded, including copies, ones never drawn and ones dropped when
// FromJson fails midway, so a reader of the list must expect addresses it has no texture for.
Sprite::~Sprite() {
    Retired().push_back(this);
}

// The swap leaves the shared list empty, so each destruction is reported to one caller only. The
// pointers refer to dead objects: compare them as keys, never dereference them.
std::vector<const Sprite*> Sprite::TakeRetired() {
    std::vector<const Sprite*> out;
    out.swap(Retired());
    return out;
}

// Non-empty _pending is the only sign that drawing is due. The members are mutable so that this
// const getter can fill the bitmap, and later calls return the same one.
const Bitmap& Sprite::bitmap() const {
    if (!_pending.empty()) {
        _bitmap = Bitmap(_width, _height);
        // Order matters: later layers are drawn over earlier ones in the same bitmap.
        for (auto& [layer, shape] : _pending) {
            layer.shape = shape;
            DrawShape(_bitmap, layer);
        }
        // Clearing marks the sprite as drawn; without it each call would rasterise the layers
        // again.
        _pending.clear();
        _pending.shrink_to_fit();
    }
    return _bitmap;
}

void Sprite::SetBitmap(Bitmap bitmap) {
    // Layers left over from an earlier SetLayers would otherwise make bitmap() replace the new
    // image.
    _pending.clear();
    _bitmap = std::move(bitmap);
    // Read from the member, since the parameter has been moved from.
    _width = _bitmap.width();
    _height = _bitmap.height();
}

void Sprite::SetLayers(int width, int height, std::vector<std::pair<ShapeLayer, std::string>> layers) {
    _bitmap = Bitmap();
    _width = width;
    _height = height;
    _pending = std::move(layers);
    // With no layers, bitmap() would see nothing to draw and return the empty Bitmap set above, so
    // the blank one of the right size is made now.
    if (_pending.empty()) _bitmap = Bitmap(width, height);
}

// Built on the first call and shared by all users from then on, hence the pointer to const.
std::shared_ptr<const Sprite> Sprite::Placeholder() {
    static const std::shared_ptr<const Sprite> p = [] {
        auto s = std::make_shared<Sprite>();
        s->SetBitmap(Bitmap::Placeholder(16));
        s->name = "<missing sprite>";
        s->placeholder = true;
        return s;
    }();
    return p;
}

void Sprite::RegisterAssetKind() {
    // Makes repeat calls harmless: this runs during static initialisation and again on each
    // LoadSpriteOrPlaceholder call.
    if (Assets::HasKind<Sprite>()) return;
    Assets::RegisterKind<Sprite>("sprite",
                                 [](const nlohmann::json& j, LoadContext& ctx) { return FromJson(j, ctx); });
}

AssetRef<Sprite> LoadSpriteOrPlaceholder(const std::string& path) {
    Sprite::RegisterAssetKind();
    static std::set<std::string> reported;
    // A path that failed before skips TryLoad, and with it the logging. The reference still
    // carries the requested path, not the placeholder's name.
    if (reported.count(path)) return AssetRef<Sprite>(path, Sprite::Placeholder());
    std::string error;
    auto sprite = Assets::TryLoad<Sprite>(path, &error);
    if (sprite) return AssetRef<Sprite>(path, sprite);
    // TryLoad logs; remember the path so a sprite used by many widgets reports once.
    reported.insert(path);
    return AssetRef<Sprite>(path, Sprite::Placeholder());
}

}  // namespace engine

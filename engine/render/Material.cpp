/*
 * Turns material JSON into Material objects and hands them out by asset path. Text goes through
 * Parse to FromJson, which fills a new object and returns it only if every field passes, so bad
 * input never yields a half-filled material. Load makes sure the asset kind is registered, then
 * asks Assets, whose loader also ends in FromJson. Paths that fail are remembered here and
 * answered with one shared placeholder.
 */
#include "engine/render/Material.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Paths that failed to load, mapped to the placeholder they show.
std::map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}

// `error` must not be null here, unlike in Parse and FromJson. `out` is written only after every
// component has passed.
bool ReadColor(const nlohmann::json& j, Color* out, std::string* error, const char* field) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) {
        *error = std::string("/") + field + ": expected an array of 3 or 4 numbers";
        return false;
    }
    // Alpha starts at 1, so [0.2, 0.4, 0.6] comes out opaque.
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            *error = std::string("/") + field + "/" + std::to_string(i) + ": expected a number";
            return false;
        }
        v[i] = j[i].get<float>();
    }
    *out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

// Registered at load time too, so code that loads materials through Assets directly finds the kind.
const bool g_kindRegistered = (Material::RegisterAssetKind(), true);

}  // namespace

std::shared_ptr<Material> Material::Parse(const std::string& jsonText, const std::string& name,
                                          std::string* error) {
    // The false argument turns off exceptions; malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not valid JSON";
        return nullptr;
    }
    return FromJson(j, name, error);
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& name,
                                             std::string* error) {
    std::string err;
    // Failures return through this lambda because the caller may pass a null `error`; ReadColor
    // gets the local `err` for the same reason.
    auto fail = [&](const std::string& e) -> std::shared_ptr<Material> {
        if (error) *error = e;
        return nullptr;
    };
    if (!j.is_object()) return fail("expected an object");
    auto m = std::make_shared<Material>();
    m->name = name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "shader") {
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "lit")
                m->shader = ShaderKind::Lit;
            else if (s == "unlit")
                m->shader = ShaderKind::Unlit;
            else if (s == "greyscale")
                m->shader = ShaderKind::Greyscale;
            else
                return fail("/shader: expected \"lit\", \"unlit\" or \"greyscale\"");
        } else if (key == "color") {
            if (!ReadColor(v, &m->color, &err, "color")) return fail(err);
        } else if (key == "gridColor") {
            if (!ReadColor(v, &m->gridColor, &err, "gridColor")) return fail(err);
        } else if (key == "texture") {
            if (!v.is_string()) return fail("/texture: expected a string");
            m->texture = v.get<std::string>();
        } else if (key == "uvScale") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return fail("/uvScale: expected two numbers");
            m->uvScale = {v[0].get<float>(), v[1].get<float>()};
        } else if (key == "gridSpacing") {
            if (!v.is_number() || v.get<float>() < 0) return fail("/gridSpacing: expected a number >= 0");
            m->gridSpacing = v.get<float>();
        } else if (key == "castShadows") {
            if (!v.is_boolean()) return fail("/castShadows: expected true or false");
            m->castShadows = v.get<bool>();
        } else if (key != "$type") {
            // "$type" is accepted and ignored. Any other unknown key fails the whole material, so
            // a misspelt field is reported instead of quietly keeping its default.
            return fail("/" + key + ": unknown field");
        }
    }
    return m;
}

void Material::RegisterAssetKind() {
    // This runs at load time and again on each Load, so repeat calls must do nothing.
    if (Assets::HasKind<Material>()) return;
    Assets::RegisterKind<Material>("material", [](const nlohmann::json& j, LoadContext& ctx) {
        std::string error;
        auto m = FromJson(j, ctx.file(), &error);
        if (!m) ctx.Fail(error);
        return m;
    });
    // Plain values (the texture goes by path): a hot-reloaded file is copied into the live material.
    Assets::SetReloadInPlace<Material>([](Material& live, const Material& fresh, std::string&) {
        // Assigning into the existing object keeps its address, so everyone sharing the material
        // sees the new values without fetching it again.
        live = fresh;
        return true;
    });
}

// Only failures enter this cache; successful loads are left to Assets. A path that failed once
// therefore keeps giving the placeholder, without another attempt, until ClearCache runs.
AssetRef<Material> Material::Load(const std::string& path) {
    RegisterAssetKind();
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return AssetRef<Material>(path, it->second);
    std::string error;
    if (auto m = Assets::TryLoad<Material>(path, &error)) return AssetRef<Material>(path, m);
    // TryLoad has logged the error; later uses of the same path stay quiet.
    cache[path] = Placeholder();
    return AssetRef<Material>(path, Placeholder());
}

// Built on the first call and shared from then on, so changing it would change every broken
// reference. Being unlit, its magenta does not depend on the scene's light.
std::shared_ptr<Material> Material::Placeholder() {
    static const auto m = [] {
        auto p = std::make_shared<Material>();
        p->shader = ShaderKind::Unlit;
        p->color = Color(1, 0, 1, 1);
        p->name = "<missing material>";
        return p;
    }();
    return m;
}

// Also one shared object; its colour stays at the default white.
std::shared_ptr<Material> Material::Greyscale() {
    static const auto m = [] {
        auto p = std::make_shared<Material>();
        p->shader = ShaderKind::Greyscale;
        p->name = "<greyscale>";
        return p;
    }();
    return m;
}

// Drops the remembered failures, so the next Load of such a path tries the asset again. Materials
// held by Assets are not affected.
void Material::ClearCache() {
    Cache().clear();
}

}  // namespace engine

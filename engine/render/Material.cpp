#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}

bool ReadColor(const nlohmann::json& j, Color* out, std::string* error, const char* field) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) {
        *error = std::string("/") + field + ": expected an array of 3 or 4 numbers";
        return false;
    }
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

}  // namespace

std::shared_ptr<Material> Material::Parse(const std::string& jsonText, const std::string& name,
                                          std::string* error) {
    std::string err;
    auto fail = [&](const std::string& e) -> std::shared_ptr<Material> {
        if (error) *error = e;
        return nullptr;
    };
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("expected an object");
    auto m = std::make_shared<Material>();
    m->name = name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "shader") {
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "lit") m->shader = ShaderKind::Lit;
            else if (s == "unlit") m->shader = ShaderKind::Unlit;
            else if (s == "greyscale") m->shader = ShaderKind::Greyscale;
            else return fail("/shader: expected \"lit\", \"unlit\" or \"greyscale\"");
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
        } else {
            return fail("/" + key + ": unknown field");
        }
    }
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Material> result;
    const auto full = Paths::AssetsRoot() / path;
    std::ifstream in(full);
    std::string error;
    if (!in) {
        error = "file not found";
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        result = Material::Parse(ss.str(), path, &error);
    }
    if (!result) {
        Log::Error("Material: cannot load '" + path + "': " + error);
        result = Placeholder();
    }
    cache[path] = result;
    return result;
}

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

std::shared_ptr<Material> Material::Greyscale() {
    static const auto m = [] {
        auto p = std::make_shared<Material>();
        p->shader = ShaderKind::Greyscale;
        p->name = "<greyscale>";
        return p;
    }();
    return m;
}

void Material::ClearCache() { Cache().clear(); }

}  // namespace engine

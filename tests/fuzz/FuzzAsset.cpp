// Fuzz target: JSON asset loading through the reflection. The input is a JSON text loaded either as
// a data record or as an object tree (a template), both with fields of every supported kind and
// with field rules. Any input either loads or is refused with an AssetError; a record that loads
// obeys its rules. Anything else (a crash, another exception, a rule broken after loading) aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/app/TestHarness.h"
#include "engine/core/Paths.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Template.h"

namespace fuzz {

enum class Kind { Calm, Angry, Sleepy };

struct Inner {
    int hp = 1;
    std::vector<std::string> tags;
    template <class V>
    void Reflect(V& v) {
        v("hp", hp, engine::Range(-5, 5));
        v("tags", tags);
    }
};

// Every field kind the reflection loads, some with rules.
struct Fields {
    bool flag = false;
    int8_t small = 0;
    uint16_t u16 = 0;
    int32_t count = 1;
    int64_t big = 0;
    uint64_t ubig = 0;
    float rate = 0;
    double precise = 0;
    std::string name = "x";
    Kind kind = Kind::Calm;
    engine::Vector2 v2{0, 0};
    engine::Vector3 v3{0, 0, 0};
    engine::Vector4 v4{0, 0, 0, 0};
    engine::Quaternion q{1, 0, 0, 0};
    engine::Color color;
    std::vector<int> ints;
    std::vector<bool> bools;
    std::vector<float> weights;
    std::vector<Inner> inners;
    Inner inner;
    template <class V>
    void Reflect(V& v) {
        v("flag", flag);
        v("small", small);
        v("u16", u16);
        v("count", count, engine::Range(1, 100));
        v("big", big);
        v("ubig", ubig);
        v("rate", rate, engine::Range(0, 10.5));
        v("precise", precise);
        v("name", name, engine::Required());
        v("kind", kind);
        v("v2", v2, engine::Range(-1, 1));
        v("v3", v3);
        v("v4", v4);
        v("q", q);
        v("color", color);
        v("ints", ints);
        v("bools", bools);
        v("weights", weights, engine::Range(0, 1));
        v("inners", inners);
        v("inner", inner);
    }
    bool ObeysRules() const {
        auto within = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
        bool ok = within(count, 1, 100) && within(rate, 0, 10.5) && within(v2.x, -1, 1) &&
                  within(v2.y, -1, 1) && within(inner.hp, -5, 5);
        for (float w : weights) ok = ok && within(w, 0, 1);
        for (const Inner& i : inners) ok = ok && within(i.hp, -5, 5);
        return ok && std::isfinite(precise) && std::isfinite(v3.x) && std::isfinite(v3.y) &&
               std::isfinite(v3.z);
    }
};

struct Record : Fields {
    engine::AssetRef<Record> other;
    template <class V>
    void Reflect(V& v) {
        Fields::Reflect(v);
        v("other", other);
    }
};

struct Component : engine::Behaviour {
    Fields fields;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::GameObject> object;
    std::vector<engine::Ref<Component>> peers;
    engine::AssetRef<engine::Template> prefab;
    template <class V>
    void Reflect(V& v) {
        v("fields", fields);
        v("target", target);
        v("object", object);
        v("peers", peers);
        v("prefab", prefab);
    }
};

GS_REGISTER_ENUM(Kind, {{"Calm", Kind::Calm}, {"Angry", Kind::Angry}, {"Sleepy", Kind::Sleepy}});
GS_REGISTER_RECORD(Record);
GS_REGISTER_COMPONENT_AS(Component, "FuzzComponent");

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz_asset: %s\n", what);
    std::abort();
}

engine::TestHarness& Harness() {
    // Asset paths in the input resolve against an empty folder: every one is a clean "not found".
    static const bool rooted = [] {
        const auto root = std::filesystem::temp_directory_path() / "gatesling-fuzz-assets";
        std::filesystem::create_directories(root);
        engine::Paths::SetAssetsRoot(root);
        return true;
    }();
    (void)rooted;
    static auto* harness = new engine::TestHarness();  // kept for the process: objects need a runtime
    engine::Log::SetStderr(false);
    return *harness;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Harness();
    if (size == 0) return 0;
    const bool asTemplate = data[0] & 1;
    const nlohmann::json j = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    engine::LoadContext ctx("fuzz.json");
    try {
        if (asTemplate) {
            const std::shared_ptr<engine::Template> tree = engine::Template::FromJson(j, ctx);
            if (!tree) fuzz::Broken("a template loader returned nothing without an error");
            std::vector<const engine::Transform*> open{&tree->root().transform()};
            while (!open.empty()) {
                const engine::Transform* t = open.back();
                open.pop_back();
                if (const auto* c = t->gameObject().GetComponent<fuzz::Component>();
                    c && !c->fields.ObeysRules())
                    fuzz::Broken("a component that loaded breaks its field rules");
                open.insert(open.end(), t->children().begin(), t->children().end());
            }
        } else {
            const engine::TypeInfo* info = engine::TypeRegistry::Find("Record");
            fuzz::Record record;
            info->load(&record, j, ctx, nullptr);
            if (!record.ObeysRules()) fuzz::Broken("a record that loaded breaks its field rules");
        }
    } catch (const engine::AssetError&) {
        // refused with file, pointer and reason: fine
    }
    return 0;
}

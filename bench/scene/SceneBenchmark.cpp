// Instantiating templates and loading scenes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Objects.h"

using namespace engine;

namespace {

// A typical game behaviour: a few numbers, a vector and references inside its tree.
struct BenchMover : Behaviour {
    float speed = 1;
    Vector3 goal{0};
    std::vector<int> path;
    Ref<Transform> next;
    Ref<GameObject> owner;
    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("goal", goal);
        v("path", path);
        v("next", next);
        v("owner", owner);
    }
};
GS_REGISTER_COMPONENT(BenchMover);

// A tree of `count` objects: a root with chains of ten, each object carrying a BenchMover that
// refers to its parent and to the root.
nlohmann::json Tree(int count, const std::string& prefix) {
    nlohmann::json root = {{"name", prefix}, {"id", prefix}, {"components", nlohmann::json::array()}};
    root["components"].push_back({{"type", "BenchMover"}, {"owner", prefix}});
    int made = 1;
    int chain = 0;
    while (made < count) {
        nlohmann::json* parent = &root;
        std::string parentId = prefix;
        for (int depth = 0; depth < 10 && made < count; ++depth, ++made) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chained operator+.
            std::string id = prefix;
            id.append("_").append(std::to_string(chain)).append("_").append(std::to_string(depth));
            nlohmann::json child = {{"name", id},
                                    {"id", id},
                                    {"transform", {{"position", {depth, 0, chain}}}},
                                    {"components",
                                     {{{"type", "BenchMover"},
                                       {"speed", 2.5},
                                       {"goal", {1, 2, 3}},
                                       {"path", {1, 2, 3, 4}},
                                       {"next", parentId},
                                       {"owner", prefix}}}}};
            (*parent)["children"].push_back(child);
            parent = &(*parent)["children"].back();
            parentId = id;
        }
        ++chain;
    }
    return root;
}

struct Quiet {
    Quiet() { Log::SetStderr(false); }
} quiet;

void BM_InstantiateTemplate50(benchmark::State& state) {
    LoadContext ctx("bench");
    auto tpl = Template::FromJson(Tree(50, "t"), ctx);
    for (auto _ : state) {
        GameObject* copy = Instantiate(*tpl);
        // Through a const reference: this Google Benchmark's read-write form of DoNotOptimize lets
        // GCC treat the pointer as rewritten by the asm, which garbles it in sanitizer builds.
        const GameObject* const made = copy;
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        DestroyImmediate(copy);
        SceneRuntime::FlushDestroys();
        state.ResumeTiming();
    }
    state.counters["objects"] = tpl->objectCount();
    SceneRuntime::Reset();
}
BENCHMARK(BM_InstantiateTemplate50)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy50(benchmark::State& state) {
    LoadContext ctx("bench");
    auto tpl = Template::FromJson(Tree(50, "t"), ctx);
    for (auto _ : state) {
        GameObject* copy = Instantiate(*tpl);
        DestroyImmediate(copy);
    }
    SceneRuntime::FlushDestroys();
    SceneRuntime::Reset();
}
BENCHMARK(BM_InstantiateAndDestroy50)->Unit(benchmark::kMicrosecond);

void BM_LoadScene300(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "gs_bench_scene";
    std::filesystem::create_directories(root / "scenes");
    nlohmann::json scene = {{"objects", nlohmann::json::array()}};
    for (int i = 0; i < 6; ++i)
        scene["objects"].push_back(Tree(50, std::string("g").append(std::to_string(i))));
    std::ofstream(root / "scenes" / "Bench300.json") << scene.dump();
    const auto oldRoot = Paths::AssetsRoot();
    Paths::SetAssetsRoot(root);
    for (auto _ : state) {
        if (!SceneManager::LoadSceneNow("Bench300")) state.SkipWithError("the scene did not load");
    }
    state.counters["objects"] = 300;
    SceneRuntime::Reset();
    Paths::SetAssetsRoot(oldRoot);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMillisecond);

void BM_UpdateLoop1000(benchmark::State& state) {
    struct Spinner : Behaviour {
        float angle = 0;
        void Update() override { angle += 1.0f; }
    };
    for (int i = 0; i < 1000; ++i) GameObject::Create("S")->AddComponent<Spinner>();
    SceneRuntime::Update();  // first frame: Start
    for (auto _ : state) SceneRuntime::Update();
    state.counters["behaviours"] = 1000;
    SceneRuntime::Reset();
}
BENCHMARK(BM_UpdateLoop1000)->Unit(benchmark::kMicrosecond);

}  // namespace

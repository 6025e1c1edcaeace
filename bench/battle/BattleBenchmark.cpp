// Whole frames of a battle, stepped headless at 0.02 s a frame (one physics step per frame) with
// the game's engine modules installed as the game installs them.
//
// BM_GeneratedBattle/N: a real level (Level18) in battle with its wave points removed, its door
// made unbreakable and N enemy units of that level's waves (soldiers, spearmen and archers) spread
// over the lane between the wave points and the gate. After a warm-up of 3000 frames (a minute of play) that
// lets the crowd reach the gate and the pools fill, every benchmark iteration is one frame.
// BM_FirstSceneLobby / BM_FirstSceneBattle: the road a new player takes, from the first scene into the first
// level; the lobby's steady frames, then the battle's frames once its first wave is out (wave points removed
// so that no more units spawn, door unbreakable).
//
// BM_PlayedBattle/L1New, /L18Full: battles the autoplay bot plays from the first scene, as a player
// would (client/measure/PlayedBattle.h, which the game program's --played-battle runs too, natively
// and in the browser): Level 1 at a new save, Level 18 at full upgrades (units 5, hp 10, damage 10,
// all six launch items). The bot buys nothing, shoots, units spawn from the waves and ragdolls fly;
// after a warm-up of 600 frames in the battle every iteration is one frame of it. in_battle counts
// the measured frames the battle was still on.
//
// Counters (client/measure/PlayedBattle.h, FrameMeter): ms_median and ms_mean per frame, physics_ms
// (the physics module's fixed step, timed by two marker modules registered around it),
// physics_share, allocs_per_frame (global operator new), alloc_frames (frames that allocated at
// all), allocs_median (allocations in the median frame) and draw_calls (the 3D renderer's and the
// UI's, per frame; zero headless, where nothing is drawn, unless GS_BENCH_RENDER=1 renders
// offscreen); BM_GeneratedBattle adds within_1m, how tightly its crowd is packed after the measured
// frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ecs/AllocationCounter.h"
#include "client/autoplay/AutoplayBot.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/GameComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/debug/GameDebugWindow.h"
#include "client/measure/PlayedBattle.h"
#include "client/services/AdsService.h"
#include "client/services/GameService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/PoolService.h"
#include "client/services/SaveService.h"
#include "client/systems/GameExtension.h"
#include "client/view/BattleFeedback.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/GameStartup.h"
#include "engine/anim/AnimationModule.h"
#include "engine/app/App.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/ui/UiEvents.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/UiModule.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/GameProcess.h"

namespace {

namespace measure = Client::measure;

// GS_BENCH_RENDER=1 draws every frame offscreen (draw calls, and what drawing allocates); set
// before a game's harness starts the renderer.
void RenderIfAsked() {
    if (std::getenv("GS_BENCH_RENDER") != nullptr) engine::RenderOptions::Get().forceGraphics = true;
}

// One run of the game in a fresh data directory (client/measure/PlayedBattle.h), with the
// helpers the generated battles need.
class Game : public measure::HeadlessGame {
public:
    Game() : HeadlessGame(Settings()) {}

    static measure::HeadlessGameSettings Settings() {
        RenderIfAsked();
        return measure::HeadlessGameSettings{.resetProcess = gstest::ResetGameProcess};
    }

    // Presses the lobby's start button and runs the battle's entry frames.
    bool StartBattle() {
        engine::ecs::World& world = World();
        world.Get<engine::ecs::UiPointerDownEvent>(world.NewEntity()).widgetName = "lobby.start";
        harness->Step(2);
        return GameState() == int(Client::Game::State::Game);
    }
    // No more spawns and a gate that holds: the battle goes on unchanged while it is measured.
    void FreezeBattle() {
        engine::ecs::World& world = World();
        auto& points = world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::WavePoint>>>();
        std::vector<int> doomed;
        for (int i = 0; i < points.Count(); ++i) doomed.push_back(points.Entity(i));
        for (int e : doomed) world.DestroyEntity(e);
        auto& doors = world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Door, Client::Health>>>();
        for (int i = 0; i < doors.Count(); ++i) {
            Client::Health& health = world.Get<Client::Health>(doors.Entity(i));
            health.max = health.cur = 1 << 30;
        }
    }
};

void Report(benchmark::State& state, const measure::FrameFigures& f) {
    state.counters["ms_median"] = f.msMedian;
    state.counters["ms_mean"] = f.msMean;
    state.counters["physics_ms"] = f.physicsMs;
    state.counters["physics_share"] = f.physicsShare;
    state.counters["allocs_per_frame"] = f.allocsPerFrame;
    state.counters["alloc_frames"] = f.allocFrames;
    state.counters["allocs_median"] = f.allocsMedian;
    state.counters["draw_calls"] = f.drawCalls;
}

// Around the measured frames: GS_TRACE_ALLOCATIONS=N prints the call stacks of the first N
// allocations; GS_PERF_CONTROL=FIFO writes "enable" and "disable" to a profiler's control fifo
// (perf record -D -1 --control fifo:FIFO), so a profile holds those frames only.
class MeasuredFrames {
public:
    MeasuredFrames() {
        if (const char* trace = std::getenv("GS_TRACE_ALLOCATIONS"))
            bench::TraceAllocations(std::atoi(trace));
        if (const char* fifo = std::getenv("GS_PERF_CONTROL")) _perf = std::fopen(fifo, "w");
        Tell("enable\n");
    }
    ~MeasuredFrames() {
        bench::TraceAllocations(0);
        Tell("disable\n");
        if (_perf) std::fclose(_perf);
    }
    MeasuredFrames(const MeasuredFrames&) = delete;
    MeasuredFrames& operator=(const MeasuredFrames&) = delete;

private:
    void Tell(const char* what) {
        if (!_perf) return;
        std::fputs(what, _perf);
        std::fflush(_perf);
    }
    FILE* _perf = nullptr;
};

// Runs one frame per benchmark iteration and reports the counters described at the top.
void MeasureFrames(benchmark::State& state, Game& game, const std::function<void()>& afterFrame = {}) {
    measure::FrameMeter meter(bench::AllocationCount);
    {
        const MeasuredFrames around;
        for (auto _ : state) {
            meter.Frame(*game.harness);
            if (afterFrame) afterFrame();
        }
    }
    Report(state, meter.Figures());
}

// The enemy mix of the last level's waves: soldiers, spearmen and archers in equal numbers.
constexpr const char* kTemplates[] = {
    "characters/game/MeleeSoldier.json",
    "characters/game/Spearman.json",
    "characters/game/Archer.json",
};

void BM_GeneratedBattle(benchmark::State& state) {
    const int count = int(state.range(0));
    Game game;
    if (!game.harness->LoadScene("levels/Level18")) {
        state.SkipWithError("levels/Level18 does not load");
        return;
    }
    game.harness->Step(1);
    Client::GameStartup* startup = game.Startup();
    if (startup == nullptr || startup->world() == nullptr || !game.StartBattle()) {
        state.SkipWithError("the level does not reach its battle");
        return;
    }
    game.FreezeBattle();
    const Client::SceneData* data = startup->sceneData.get();
    const Client::Config* config = startup->config.get();
    Client::GameService* service = startup->gameService();
    const engine::Transform* door = service->doorTarget.transform.get();
    std::vector<std::shared_ptr<const engine::Template>> templates;
    for (const char* path : kTemplates) templates.push_back(engine::Assets::Load<engine::Template>(path));
    std::vector<engine::Vector3> origins;
    for (const auto& ref : data->enemyWavePoints)
        if (const Client::EnemyWavePoint* point = ref.get()) origins.push_back(point->transform().position());
    if (origins.empty() || door == nullptr || config == nullptr) {
        state.SkipWithError("the level has no wave point, door or configuration");
        return;
    }
    engine::Random::Seed(12);
    engine::ecs::World& world = game.World();
    for (int i = 0; i < count; ++i) {
        const engine::Vector3 origin = origins[size_t(i) % origins.size()];
        engine::Vector3 toDoor = door->position() - origin;
        toDoor.y = 0;
        const engine::Vector3 side = glm::normalize(engine::Vector3(-toDoor.z, 0, toDoor.x));
        const engine::Vector3 at =
            origin + toDoor * engine::Random::Range(0.0f, 0.6f) + side * engine::Random::Range(-5.0f, 5.0f);
        const engine::Quaternion facing = glm::quatLookAt(glm::normalize(-toDoor), engine::Vector3(0, 1, 0));
        Client::GameExtension::CreateCharacter(world, *service, *config,
                                               *templates[size_t(i) % templates.size()], at, facing, 1);
    }
    // The crowd reaches the gate and the archers shoot; arrows fly and stick for up to 10 s each,
    // so the arrow and trail pools reach their working size only after about a minute of play
    // (at 100 and 200 units the last archers get into range late). GS_BENCH_WARMUP=N frames
    // instead, e.g. for shorter profiling runs.
    int warmup = 3000;
    if (const char* frames = std::getenv("GS_BENCH_WARMUP")) warmup = std::max(0, std::atoi(frames));
    game.harness->Step(warmup);
    MeasureFrames(state, game);
    state.counters["units"] = double(service->teamBTransforms.size());
    // How tightly the crowd is packed at the end: the mean number of other units standing within
    // 1 m of a unit. Units of radius 0.35 m that keep apart leave room for about 10 there; many
    // more means they stand on top of each other, and every neighbour query grows with the crowd.
    std::vector<engine::Vector3> at;
    at.reserve(service->teamBTransforms.size());
    for (const auto& ref : service->teamBTransforms)
        if (const engine::Transform* t = ref.get()) at.push_back(t->position());
    long long near = 0;
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) near += glm::distance(at[i], at[j]) < 1.0f ? 2 : 0;
    state.counters["within_1m"] = at.empty() ? 0.0 : double(near) / double(at.size());
}
BENCHMARK(BM_GeneratedBattle)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(2000)
    ->Arg(3200)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first scene, its start-up and the first level's lobby, as a new player sees them.
bool EnterFirstLevel(benchmark::State& state, Game& game) {
    if (!game.harness->LoadScene(engine::App::FirstSceneFromSettings())) {
        state.SkipWithError("the first scene does not load");
        return false;
    }
    for (int i = 0; i < 300 && (game.Startup() == nullptr || game.Startup()->world() == nullptr); ++i)
        game.harness->Step(1);
    if (game.Startup() == nullptr) {
        state.SkipWithError("the first scene never reaches a level");
        return false;
    }
    game.harness->Step(120);  // lobby popups open, consent, first layouts
    return true;
}

void BM_FirstSceneLobby(benchmark::State& state) {
    Game game;
    if (!EnterFirstLevel(state, game)) return;
    MeasureFrames(state, game);
}
BENCHMARK(BM_FirstSceneLobby)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstSceneBattle(benchmark::State& state) {
    Game game;
    if (!EnterFirstLevel(state, game)) return;
    if (!game.StartBattle()) {
        state.SkipWithError("the lobby's start does not begin the battle");
        return;
    }
    Client::GameService* service = game.Startup()->gameService();
    for (int i = 0; i < 1500 && service->teamBTransforms.empty(); ++i) game.harness->Step(1);
    game.FreezeBattle();
    game.harness->Step(300);
    MeasureFrames(state, game);
    state.counters["units"] = double(service->teamBTransforms.size());
}
BENCHMARK(BM_FirstSceneBattle)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Played battles (see the top): the bot starts from the first scene and plays the case's save.
void BM_PlayedBattle(benchmark::State& state, std::string_view name) {
    RenderIfAsked();
    int warmup = measure::kPlayedBattleWarmup;
    if (const char* frames = std::getenv("GS_BENCH_WARMUP"))
        warmup = std::clamp(std::atoi(frames), 0, warmup);
    measure::PlayedBattle battle(*measure::FindPlayedBattleCase(name), warmup, bench::AllocationCount,
                                 gstest::ResetGameProcess);
    if (!battle.Start() || battle.AdvanceToReady() != measure::PlayedBattle::Stage::Ready) {
        state.SkipWithError(battle.error().c_str());
        return;
    }
    {
        const MeasuredFrames around;
        for (auto _ : state) battle.MeasureFrame();
    }
    Report(state, battle.Figures());
    state.counters["in_battle"] = double(battle.inBattleFrames());
    state.counters["units"] = double(battle.units());
}
BENCHMARK_CAPTURE(BM_PlayedBattle, L1New, std::string_view("L1New"))
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayedBattle, L18Full, std::string_view("L18Full"))
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Pooled spawning once the pools are warm: every frame takes arrows, stones and ragdoll bodies
// from the level's pools, places them, and hands them back a frame later, as the slingshot and
// the archers do.
void BM_PooledSpawnsWarm(benchmark::State& state) {
    Game game;
    if (!game.harness->LoadScene("levels/Level01")) {
        state.SkipWithError("levels/Level01 does not load");
        return;
    }
    game.harness->Step(300);  // the lobby opens and the simulated advert SDK has loaded its adverts
    Client::PoolService* pools = Client::GameStartup::poolService();
    if (pools == nullptr) {
        state.SkipWithError("the level has no pool service");
        return;
    }
    struct Kind {
        Client::Pool* pool;
        std::shared_ptr<const engine::Template> prefab;
    };
    const Kind kinds[] = {
        {&pools->projectile, engine::Assets::Load<engine::Template>("projectiles/Arrow.json")},
        {&pools->projectile, engine::Assets::Load<engine::Template>("projectiles/Stone.json")},
        {&pools->ragdollPool, engine::Assets::Load<engine::Template>("characters/game/SoldierRagdoll.json")},
    };
    constexpr int kPerKind = 8;
    std::vector<engine::GameObject*> out;
    out.reserve(64);
    auto cycle = [&] {
        for (const Kind& k : kinds)
            for (int i = 0; i < kPerKind; ++i) {
                engine::GameObject* o = k.pool->Instantiate(*k.prefab);
                o->transform().SetPositionAndRotation({float(i), 1.0f, 3.0f}, engine::math::Identity());
                out.push_back(o);
            }
        game.harness->Step(1);
        for (size_t i = 0; i < out.size(); ++i) kinds[i / kPerKind].pool->Destroy(*out[i]);
        out.clear();
    };
    for (int i = 0; i < 30; ++i) cycle();  // warm: every pool holds what a cycle takes
    MeasureFrames(state, game);            // frames in which nothing is taken: the baseline
    if (const char* trace = std::getenv("GS_TRACE_ALLOCATIONS")) bench::TraceAllocations(std::atoi(trace));
    const long long before = bench::AllocationCount();
    for (int i = 0; i < 100; ++i) cycle();
    bench::TraceAllocations(0);
    state.counters["allocs_per_cycle"] = double(bench::AllocationCount() - before) / 100.0;
}
BENCHMARK(BM_PooledSpawnsWarm)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floating damage numbers drawn (offscreen, so the UI lays out and draws their world-space
// canvases): Level 1's lobby camera looks at the field while a new number rises every other frame
// at one of eight places and the oldest lapse, so some 12 of the 24 pooled numbers are on screen
// at any time and entries are taken and freed all through the measurement. Counters as above,
// plus live_numbers (the mean on screen). Skipped when no offscreen graphics can be made.
void BM_DamageNumbersDrawn(benchmark::State& state) {
    engine::RenderOptions::Get().forceGraphics = true;
    Game game;
    const auto* render = dynamic_cast<const engine::RenderModule*>(engine::EngineModules::Find("render"));
    if (!game.harness->LoadScene("levels/Level01")) {
        engine::RenderOptions::Get().forceGraphics = false;
        state.SkipWithError("levels/Level01 does not load");
        return;
    }
    game.harness->Step(60);
    if (render == nullptr || !render->hasGraphics()) {
        engine::RenderOptions::Get().forceGraphics = false;
        state.SkipWithError("no offscreen graphics");
        return;
    }
    Client::DamageNumbers* numbers = Client::DamageNumbers::Instance();
    int frame = 0;
    auto show = [&] {
        if (frame % 2 == 0) {
            const int i = (frame / 2) % 8;
            numbers->Show({float(i % 4) * 2.0f - 3.0f, 1.0f, 8.0f + float(i / 4) * 4.0f}, 7 + 13 * i,
                          i == 7 ? Client::DamageNumbers::Kind::Door : Client::DamageNumbers::Kind::Unit);
        }
        ++frame;
    };
    for (int i = 0; i < 240; ++i) {  // every pool entry shown and drawn several times over
        show();
        game.harness->Step(1);
    }
    long long live = 0;
    MeasureFrames(state, game, [&] {
        live += numbers->liveCount();
        show();
    });
    state.counters["live_numbers"] = double(live) / double(state.iterations());
    engine::RenderOptions::Get().forceGraphics = false;
}
BENCHMARK(BM_DamageNumbersDrawn)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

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
// would: Level 1 at a new save, Level 18 at full upgrades (units 5, hp 10, damage 10, all six launch
// items; the save written by gatesling-save, as tools/balance/balance.py writes it). The bot buys
// nothing, shoots, units spawn from the waves and ragdolls fly; after a warm-up of 600 frames in the
// battle every iteration is one frame of it. in_battle counts the measured frames the battle was
// still on.
//
// Counters: ms_median and ms_mean per frame, physics_ms (the physics module's fixed step, timed by
// two marker modules registered around it), physics_share, allocs_per_frame (global operator new)
// alloc_frames (frames that allocated at all), allocs_median (allocations in the median frame) and
// draw_calls (the 3D renderer's and the UI's, per frame; zero headless, where nothing is drawn).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
#include "client/services/AdsService.h"
#include "client/services/GameService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/PoolService.h"
#include "client/services/SaveService.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/systems/GameExtension.h"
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

using Clock = std::chrono::steady_clock;

// Physics time: the module registered before the physics module starts the clock in FixedStep,
// the one registered after it stops it (modules run in registration order).
double g_physicsSeconds = 0;
Clock::time_point g_physicsStart;

class PhysicsClockStart final : public engine::EngineModule {
public:
    std::string_view Name() const override { return "bench.physicsStart"; }
    void FixedStep(float) override { g_physicsStart = Clock::now(); }
};
class PhysicsClockStop final : public engine::EngineModule {
public:
    std::string_view Name() const override { return "bench.physicsStop"; }
    void FixedStep(float) override {
        g_physicsSeconds += std::chrono::duration<double>(Clock::now() - g_physicsStart).count();
    }
};

// The autoplay bot in the player's seat: ticked at the start of every frame, before the UI routes
// the pointer (registered first, as the game's --autoplay installs it).
class BotModule final : public engine::EngineModule {
public:
    explicit BotModule(Client::AutoplaySettings settings) : _bot(settings) {}
    std::string_view Name() const override { return "bench.bot"; }
    void BeginFrame() override { _bot.Tick(); }

private:
    Client::AutoplayBot _bot;
};

// gatesling-save, next to this benchmark's binary.
std::filesystem::path SaveTool() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "gatesling-save";
}

// One run of the game in a fresh data directory, torn down with the object. `saveFields`: a save
// prepared before the game starts (record.field=VALUE, gatesling-save's names); `bot`: the
// autoplay bot plays.
class Game {
public:
    explicit Game(const std::vector<std::string>& saveFields = {}, bool bot = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "gs-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        _dataDir = pattern;
        if (!saveFields.empty()) {
            const std::filesystem::path save = _dataDir / "VortellSaves" / "gs";
            std::filesystem::create_directories(save.parent_path());
            const std::string tool = SaveTool().string();
            std::string set = "'" + tool + "' set '" + save.string() + "'";
            for (const std::string& f : saveFields) set += " " + f;
            const std::string make = "'" + tool + "' new '" + save.string() + "' > /dev/null && " + set + " > /dev/null";
            if (std::system(make.c_str()) != 0) {
                std::fprintf(stderr, "bench_battle: could not prepare the save with %s\n", tool.c_str());
                _saveFailed = true;
            }
        }
        engine::Paths::SetPersistentDataPath(_dataDir.string());
        ResetProcess();
        engine::Screen::SetSize(540, 960);
        if (bot) {
            Client::AutoplaySettings settings;
            settings.enabled = true;
            settings.policy = Client::AutoplayPolicy::None;
            engine::EngineModules::Register(std::make_unique<BotModule>(settings));
        }
        engine::EngineModules::Register(std::make_unique<PhysicsClockStart>());
        engine::physics::RegisterPhysicsModule();
        engine::EngineModules::Register(std::make_unique<PhysicsClockStop>());
        engine::nav::RegisterNavModule();
        engine::RegisterAnimationModule();
        engine::RegisterRenderAndUi();
        engine::EngineModules::Register(std::make_unique<engine::sdk::SdkModule>());
        engine::sdk::RegisterSdkComponents();
        Client::RegisterAdsTypes();
        Client::InstallGameDebugWindow();
        harness = std::make_unique<engine::TestHarness>(0.02);
    }
    ~Game() {
        harness.reset();
        ResetProcess();
        engine::Paths::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    static void ResetProcess() { gstest::ResetGameProcess(); }

    Client::GameStartup* Startup() const { return engine::FindObjectOfType<Client::GameStartup>(); }
    engine::ecs::World& World() const { return *Startup()->world(); }
    int GameState() const {
        auto& filter = World().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Game>>>();
        return filter.Count() == 1 ? int(World().Get<Client::Game>(filter.Entity(0)).state) : -1;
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

    bool saveFailed() const { return _saveFailed; }

    std::unique_ptr<engine::TestHarness> harness;

private:
    std::filesystem::path _dataDir;
    bool _saveFailed = false;
};

// Runs one frame per benchmark iteration and reports the counters described at the top.
// `afterFrame` runs after each frame's figures are taken.
void MeasureFrames(benchmark::State& state, Game& game, const std::function<void()>& afterFrame = {}) {
    std::vector<double> frames;
    frames.reserve(4096);
    std::vector<long long> frameAllocs;
    frameAllocs.reserve(4096);
    long long drawCalls = 0;
    const auto* render = dynamic_cast<const engine::RenderModule*>(engine::EngineModules::Find("render"));
    const auto* ui = dynamic_cast<const engine::UiModule*>(engine::EngineModules::Find("ui"));
    long long allocFrames = 0;
    g_physicsSeconds = 0;
    // GS_TRACE_ALLOCATIONS=N prints the call stacks of the first N allocations of measured frames.
    if (const char* trace = std::getenv("GS_TRACE_ALLOCATIONS")) bench::TraceAllocations(std::atoi(trace));
    // GS_PERF_CONTROL=FIFO: writes "enable" and "disable" around the measured frames to a profiler's
    // control fifo (perf record -D -1 --control fifo:FIFO), so a profile holds those frames only.
    FILE* perfControl = nullptr;
    if (const char* fifo = std::getenv("GS_PERF_CONTROL")) perfControl = std::fopen(fifo, "w");
    if (perfControl) {
        std::fputs("enable\n", perfControl);
        std::fflush(perfControl);
    }
    for (auto _ : state) {
        const long long a = bench::AllocationCount();
        const auto t0 = Clock::now();
        game.harness->Step(1);
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        frameAllocs.push_back(bench::AllocationCount() - a);
        if (bench::AllocationCount() != a) ++allocFrames;
        if (render) drawCalls += render->stats().drawCalls;
        if (ui) drawCalls += ui->lastDrawCalls();
        if (afterFrame) afterFrame();
    }
    bench::TraceAllocations(0);
    if (perfControl) {
        std::fputs("disable\n", perfControl);
        std::fclose(perfControl);
    }
    long long allocs = 0;
    for (long long a : frameAllocs) allocs += a;
    const double n = double(frames.size());
    double sum = 0;
    for (double f : frames) sum += f;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["ms_median"] = sorted[sorted.size() / 2];
    state.counters["ms_mean"] = sum / n;
    state.counters["physics_ms"] = g_physicsSeconds * 1000.0 / n;
    state.counters["physics_share"] = sum > 0 ? g_physicsSeconds * 1000.0 / sum : 0;
    // Measured frames allocate their own record vector entries nowhere: `frames` was reserved.
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["alloc_frames"] = double(allocFrames);
    std::sort(frameAllocs.begin(), frameAllocs.end());
    state.counters["allocs_median"] = double(frameAllocs[frameAllocs.size() / 2]);
    state.counters["draw_calls"] = double(drawCalls) / n;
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
        Client::GameExtension::CreateCharacter(world, data, *service, *config,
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
}
BENCHMARK(BM_GeneratedBattle)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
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

// Played battles (see the top): the bot starts from the first scene and plays the save's level.
void BM_PlayedBattle(benchmark::State& state, const std::vector<std::string>& saveFields) {
    Game game(saveFields, true);
    if (game.saveFailed()) {
        state.SkipWithError("the save could not be prepared (gatesling-save next to the benchmark)");
        return;
    }
    if (!game.harness->LoadScene(engine::App::FirstSceneFromSettings())) {
        state.SkipWithError("the first scene does not load");
        return;
    }
    // The bot taps through the first scene and the lobby into the battle.
    constexpr int kBattle = int(Client::Game::State::Game);
    for (int i = 0; i < 6000 && !(game.Startup() && game.Startup()->world() && game.GameState() == kBattle); ++i)
        game.harness->Step(1);
    if (game.Startup() == nullptr || game.Startup()->world() == nullptr || game.GameState() != kBattle) {
        state.SkipWithError("the bot never reached the battle");
        return;
    }
    int warmup = 600;
    if (const char* frames = std::getenv("GS_BENCH_WARMUP")) warmup = std::clamp(std::atoi(frames), 0, 600);
    game.harness->Step(warmup);
    Client::GameService* service = game.Startup()->gameService();
    int inBattle = 0;
    // Looked up once: finding the game's objects each frame would allocate.
    engine::ecs::World& world = game.World();
    auto& games = world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<Client::Game>>>();
    MeasureFrames(state, game, [&] {
        inBattle += games.Count() == 1 && int(world.Get<Client::Game>(games.Entity(0)).state) == kBattle;
    });
    state.counters["in_battle"] = double(inBattle);
    state.counters["units"] = double(service->teamBTransforms.size());
}
// Level 1 at a new save; Level 18 (levelSaves.level counts levels done) at full upgrades.
BENCHMARK_CAPTURE(BM_PlayedBattle, L1New, std::vector<std::string>{"netServiceSaves.isGdrpFirstShow=true"})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayedBattle, L18Full,
                  std::vector<std::string>{"upgradeSaves.unitsLevel=5", "upgradeSaves.hpLevel=10",
                                           "upgradeSaves.damageLevel=10", "playerSaves.openUnitsCount=6",
                                           "levelSaves.level=17", "netServiceSaves.isGdrpFirstShow=true"})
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

}  // namespace

/*
 * Plays a battle headless and turns its frames into figures. HeadlessGame sets up a throw-away
 * data directory, registers the engine modules in a fixed order and makes the harness; FrameMeter
 * steps that harness and records what a frame cost. PlayedBattle drives both in stages: Start
 * loads the scene, Advance is called until Ready, then MeasureFrame. Physics time reaches
 * FrameMeter through two file-level variables written by the marker modules. RunPlayedBattle
 * parses the command line and gives the host start, frame and stop callbacks, which share static
 * state because they can outlive the call.
 */
#include "client/measure/PlayedBattle.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "client/GameInstall.h"
#include "client/autoplay/AutoplayBot.h"
#include "client/components/GameComponents.h"
#include "client/services/GameService.h"
#include "client/services/SaveService.h"
#include "client/view/GameStartup.h"
#include "engine/app/App.h"
#include "engine/app/Host.h"
#include "engine/app/Options.h"
#include "engine/core/Paths.h"
#include "engine/ecs/Ecs.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiModule.h"
#include "shared/SaveUtility.h"

namespace Client::measure {

namespace {

using Clock = std::chrono::steady_clock;

// Physics time: the module registered before the physics module starts the clock in FixedStep,
// the one registered after it stops it (modules run in registration order).
double g_physicsSeconds = 0;
// Written by PhysicsClockStart and read by PhysicsClockStop within the same fixed step. The total
// above is not reset between runs, so a reader takes the difference of two readings.
Clock::time_point g_physicsStart;

class PhysicsClockStart final : public engine::EngineModule {
public:
    std::string_view Name() const override { return "measure.physicsStart"; }
    void FixedStep(float) override { g_physicsStart = Clock::now(); }
};
class PhysicsClockStop final : public engine::EngineModule {
public:
    std::string_view Name() const override { return "measure.physicsStop"; }
    void FixedStep(float) override {
        // Adds rather than assigns, so a frame with several fixed steps would count them all.
        g_physicsSeconds += std::chrono::duration<double>(Clock::now() - g_physicsStart).count();
    }
};

// The autoplay bot in the player's seat: ticked at the start of every frame, before the UI routes
// the pointer (registered first, as the game's --autoplay installs it).
class BotModule final : public engine::EngineModule {
public:
    explicit BotModule(AutoplaySettings settings) : _bot(settings) {}
    std::string_view Name() const override { return "measure.bot"; }
    void BeginFrame() override { _bot.Tick(); }

private:
    AutoplayBot _bot;
};

// An int, to compare directly with HeadlessGame::GameState(), whose -1 for "no game" must not
// match it.
constexpr int kBattleState = int(Game::State::Game);

}  // namespace

// ---- HeadlessGame ---------------------------------------------------------------------------------

HeadlessGame::HeadlessGame(const HeadlessGameSettings& settings) : _resetProcess(settings.resetProcess) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gs-measure-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the pattern has to be a writable string
    // and holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        _error = "cannot make a data directory in " + std::filesystem::temp_directory_path().string();
    } else {
        // Set only once the directory exists: the destructor deletes _dataDir, and an empty one
        // tells it that there is nothing to delete.
        _dataDir = pattern;
        engine::Paths::SetPersistentDataPath(_dataDir);
    }
    if (_resetProcess) _resetProcess();
    // Skipped when no directory was made, because the persistent path was then not pointed at a
    // folder of this run.
    if (settings.save && _error.empty()) {
        try {
            SaveService save;
            save.FillDefaults();
            settings.save(save);
            save.Save();
        } catch (const std::exception& e) {
            _error = std::string("the save could not be prepared: ") + e.what();
        }
        // The game reads the save itself and checks its folder again.
        Vortell::SaveUtility::ResetFolderCheck();
    }
    // Portrait size, set before the game's modules are installed and before any scene loads.
    engine::Screen::SetSize(540, 960);
    if (settings.bot) {
        AutoplaySettings bot;
        bot.enabled = true;
        bot.policy = AutoplayPolicy::None;
        engine::EngineModules::Register(std::make_unique<BotModule>(bot));
    }
    // Only physics steps at a fixed rate, so the clocks on either side of the install time it alone.
    engine::EngineModules::Register(std::make_unique<PhysicsClockStart>());
    // Must stay between the two clock modules: registered outside them, the physics module would
    // not be covered by the measured span.
    InstallGame();
    engine::EngineModules::Register(std::make_unique<PhysicsClockStop>());
    // Made last, when the bot, both clocks and the game's modules are registered.
    harness = std::make_unique<engine::TestHarness>(0.02);
}

HeadlessGame::~HeadlessGame() {
    // The game goes first, while its data directory and the process-wide state still exist. Only
    // then are the services reset, the path cleared and the directory removed.
    harness.reset();
    if (_resetProcess) _resetProcess();
    engine::Paths::SetPersistentDataPath("");
    if (!_dataDir.empty()) {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error, which must
        // not leave a destructor. A directory that cannot be removed is left behind.
        std::filesystem::remove_all(_dataDir, ec);
    }
}

GameStartup* HeadlessGame::Startup() const {
    return engine::FindObjectOfType<GameStartup>();
}

// Dereferences without a check: call it only when HasWorld() is true.
engine::ecs::World& HeadlessGame::World() const {
    return *Startup()->world();
}

// Looks the start-up object up once and tests both steps, as the object can be there while its
// world is not.
bool HeadlessGame::HasWorld() const {
    const GameStartup* startup = Startup();
    return startup != nullptr && startup->world() != nullptr;
}

int HeadlessGame::GameState() const {
    if (!HasWorld()) return -1;
    auto& filter = World().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>();
    // Exactly one game entity is expected. With none, or with two, there is no single state to
    // report, so the answer is -1.
    return filter.Count() == 1 ? int(World().Get<Game>(filter.Entity(0)).state) : -1;
}

// ---- FrameMeter -----------------------------------------------------------------------------------

FrameMeter::FrameMeter(AllocationCounter allocations, std::size_t reserve) : _allocations(allocations) {
    // Reserved so that the push_back of the time in Frame, which lies between the two readings of
    // the allocation counter, does not allocate and count itself.
    _ms.reserve(reserve);
    _allocs.reserve(reserve);
    _physicsMs.reserve(reserve);
    // The casts give null when the module is of another type; Frame then leaves its draw calls
    // out.
    _render = dynamic_cast<const engine::RenderModule*>(engine::EngineModules::Find("render"));
    _ui = dynamic_cast<const engine::UiModule*>(engine::EngineModules::Find("ui"));
}

// Takes the "before" readings, steps one frame and stores the differences. The clock starts last
// and stops first, so the bookkeeping stays out of the frame's time.
void FrameMeter::Frame(engine::TestHarness& harness) {
    const long long a = _allocations ? _allocations() : 0;
    const double physicsBefore = g_physicsSeconds;
    const auto t0 = Clock::now();
    harness.Step(1);
    _ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // Without a counter both readings are 0, and so is the difference; allocationsCounted in the
    // figures tells that apart from a frame that made none.
    const long long made = (_allocations ? _allocations() : 0) - a;
    _allocs.push_back(made);
    if (made != 0) ++_allocFrames;
    // The clock modules ran inside Step, so the growth of the total is this frame's physics.
    // Seconds become milliseconds here: 0.0015 s is stored as 1.5.
    _physicsMs.push_back((g_physicsSeconds - physicsBefore) * 1000.0);
    if (_render) _drawCalls += _render->stats().drawCalls;
    if (_ui) _drawCalls += _ui->lastDrawCalls();
}

FrameFigures FrameMeter::Figures() const {
    FrameFigures f;
    f.frames = int(_ms.size());
    f.allocationsCounted = _allocations != nullptr;
    // With no frames the figures stay zero; going on would divide by zero and index empty vectors.
    if (_ms.empty()) return f;
    const double n = double(_ms.size());
    double sum = 0, physics = 0;
    long long allocs = 0;
    for (double ms : _ms) sum += ms;
    for (double ms : _physicsMs) physics += ms;
    for (long long a : _allocs) allocs += a;
    // Sorts copies, which leaves the records in frame order and lets the method be const.
    std::vector<double> ms = _ms;
    std::sort(ms.begin(), ms.end());
    std::vector<long long> sortedAllocs = _allocs;
    std::sort(sortedAllocs.begin(), sortedAllocs.end());
    // The middle element, without averaging for an even count: 300 frames give index 150, the
    // 151st smallest.
    f.msMedian = ms[ms.size() / 2];
    f.msMean = sum / n;
    f.physicsMs = physics / n;
    // Total physics over total time, so long frames weigh more than they would in a mean of
    // per-frame shares. Example: 300 ms of 1200 ms gives 0.25.
    f.physicsShare = sum > 0 ? physics / sum : 0;
    f.allocsPerFrame = double(allocs) / n;
    // A count of frames, not divided by n like the figures around it.
    f.allocFrames = double(_allocFrames);
    f.allocsMedian = double(sortedAllocs[sortedAllocs.size() / 2]);
    f.drawCalls = double(_drawCalls) / n;
    return f;
}

// ---- played battles ---------------------------------------------------------------------------------

namespace {

// The consent screen was accepted before: it does not stand between the bot and the lobby.
void NewSave(SaveService& save) {
    save.netServiceSaves->isGdrpFirstShow = true;
}

// Level 18 (levelSaves.level counts levels done) with every upgrade and launch item.
void FullUpgradesLevel18(SaveService& save) {
    // Consent is needed here too, or the bot would meet that screen first.
    NewSave(save);
    save.upgradeSaves->unitsLevel = 5;
    save.upgradeSaves->hpLevel = 10;
    save.upgradeSaves->damageLevel = 10;
    save.playerSaves->openUnitsCount = 6;
    save.levelSaves->level = 17;
}

// Static storage matters: PlayedBattle keeps a reference to its case, and PlayedBattleCases hands
// out a view of this array. A case added here is also accepted by --played-battle and listed in
// its help.
constexpr PlayedBattleCase kCases[] = {
    {"L1New", "Level 1 at a new save", NewSave},
    {"L18Full", "Level 18 at full upgrades (units 5, hp 10, damage 10, six launch items)",
     FullUpgradesLevel18},
};

}  // namespace

std::span<const PlayedBattleCase> PlayedBattleCases() {
    return kCases;
}

// Exact, case-sensitive match. The pointer refers to the static table and is null for an unknown
// name.
const PlayedBattleCase* FindPlayedBattleCase(std::string_view name) {
    for (const PlayedBattleCase& c : kCases)
        if (c.name == name) return &c;
    return nullptr;
}

// _game is declared before _meter in the class and so is built first; FrameMeter looks for the
// renderer and UI modules that building the game registers. A negative warm-up counts as 0.
PlayedBattle::PlayedBattle(const PlayedBattleCase& battle, int warmupFrames, AllocationCounter allocations,
                           std::function<void()> resetProcess)
    : _case(battle),
      _game(HeadlessGameSettings{.bot = true, .save = battle.save, .resetProcess = std::move(resetProcess)}),
      _meter(allocations),
      _warmup(std::max(0, warmupFrames)) {}

bool PlayedBattle::Start() {
    // The constructor cannot return a failure, so an error from preparing the directory or the
    // save surfaces here, before a scene is loaded.
    if (!_game.error().empty()) {
        _error = _game.error();
    } else {
        const std::string scene = engine::App::FirstSceneFromSettings();
        if (scene.empty() || !_game.harness->LoadScene(scene)) _error = "the first scene does not load";
    }
    if (!_error.empty()) _stage = Stage::Failed;
    return _error.empty();
}

PlayedBattle::Stage PlayedBattle::Advance() {
    switch (_stage) {
        case Stage::Entering:
            // Looked at before stepping, so the call that notices the battle runs no frame, and
            // the warm-up starts with the next call.
            if (_game.GameState() == kBattleState) {
                _stage = _warmup > 0 ? Stage::WarmingUp : Stage::Ready;
                return _stage;
            }
            // Tested after the state, so the result of the last allowed frame still counts: after
            // 6000 steps, call 6001 checks for the battle once more and only then fails.
            if (_framesEntering >= kFramesToReachBattle) {
                _error =
                    "the bot never reached the battle in " + std::to_string(kFramesToReachBattle) + " frames";
                _stage = Stage::Failed;
                return _stage;
            }
            _game.harness->Step(1);  // the bot taps through the first scene and the lobby
            ++_framesEntering;
            return _stage;
        case Stage::WarmingUp:
            _game.harness->Step(1);
            // Counts the step just run: with a warm-up of 600, the 600th call here returns Ready.
            if (++_framesWarm >= _warmup) _stage = Stage::Ready;
            return _stage;
        case Stage::Ready:
        case Stage::Failed:
            return _stage;
    }
    return _stage;
}

// Ends in any case: Entering is bounded by kFramesToReachBattle and WarmingUp by _warmup.
PlayedBattle::Stage PlayedBattle::AdvanceToReady() {
    while (_stage == Stage::Entering || _stage == Stage::WarmingUp) Advance();
    return _stage;
}

void PlayedBattle::MeasureFrame() {
    // The pointer is kept for later frames, so the level's world must outlive the measurement.
    if (_world == nullptr) _world = &_game.World();  // looked up once: finding the game's objects takes time
    _meter.Frame(*_game.harness);
    // Checked after the meter has finished, so the lookup costs no measured time. Adds 1 if the
    // battle is still on at the end of the frame; a battle that ends early shows as in_battle
    // below frames.
    auto& games = _world->GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>();
    _inBattle += games.Count() == 1 && int(_world->Get<Game>(games.Entity(0)).state) == kBattleState;
}

// Reads the current size of the team B list, so it changes as the battle goes on; 0 when the level
// or its service is not there.
int PlayedBattle::units() const {
    const GameStartup* startup = _game.Startup();
    const GameService* service = startup != nullptr ? startup->gameService() : nullptr;
    return service != nullptr ? int(service->teamBTransforms.size()) : 0;
}

std::string FiguresJson(const PlayedBattle& battle) {
    const FrameFigures f = battle.Figures();
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them.
    nlohmann::ordered_json j;
    j["battle"] = battle.battle().name;
    // The scene and the unit count are read live, so call this before the battle is torn down.
    j["scene"] = engine::SceneManager::ActiveScene().name();
    j["frames"] = f.frames;
    j["in_battle"] = battle.inBattleFrames();
    j["units"] = battle.units();
    j["ms_median"] = f.msMedian;
    j["ms_mean"] = f.msMean;
    j["physics_ms"] = f.physicsMs;
    j["physics_share"] = f.physicsShare;
    if (f.allocationsCounted) {
        j["allocs_per_frame"] = f.allocsPerFrame;
        j["alloc_frames"] = f.allocFrames;
        j["allocs_median"] = f.allocsMedian;
    }
    j["draw_calls"] = f.drawCalls;
    return j.dump();
}

// ---- the program's measurement run ------------------------------------------------------------------

bool WantsPlayedBattle(int argc, const char* const* argv) {
    // Starts at 1 to skip the program name. Accepts the bare option or the form with "=", so a
    // longer option that merely begins the same does not match.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--played-battle" || a.starts_with("--played-battle=")) return true;
    }
    return false;
}

namespace {

// The parsed command line; the initial values hold when an option is not given.
struct RunOptions {
    std::string battle;
    int64_t frames = 300;
    int64_t warmup = kPlayedBattleWarmup;
};

std::string CaseNames() {
    std::string names;
    // Puts the separator before each name but the first, giving "L1New, L18Full".
    for (const PlayedBattleCase& c : kCases) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

// Alive until the run ends: in the browser the frames run after main has returned.
std::unique_ptr<PlayedBattle>& Running() {
    // The holder is deliberately never deleted, so no static destructor tears the game down at
    // exit; the stop callback empties it instead.
    static auto* battle = new std::unique_ptr<PlayedBattle>();
    return *battle;
}

}  // namespace

int RunPlayedBattle(int argc, const char* const* argv, AllocationCounter allocations) {
    // Static, like measured below, because the callbacks use it after this function may have
    // returned. They name it without capturing it.
    static RunOptions options;
    engine::Options::Clear();
    engine::Options::Register({"played-battle", "NAME", "none", "measure a played battle: " + CaseNames(),
                               [](std::string_view v) -> std::optional<std::string> {
                                   // A returned text is the error to show; nullopt accepts the
                                   // value. Unknown names are refused here, before a game is
                                   // built.
                                   if (FindPlayedBattleCase(v) == nullptr)
                                       return "no played battle \"" + std::string(v) +
                                              "\" (battles: " + CaseNames() + ")";
                                   options.battle = std::string(v);
                                   return std::nullopt;
                               }});
    engine::Options::Register({"frames", "N", "300", "measured frames", [](std::string_view v) {
                                   // At least one frame, at most 1048576.
                                   return engine::Options::ParseInt(v, 1, 1 << 20, options.frames);
                               }});
    engine::Options::Register({"warmup", "N", std::to_string(kPlayedBattleWarmup),
                               "frames in the battle before the measured ones", [](std::string_view v) {
                                   // 0 is allowed and goes straight from entering to Ready. The
                                   // upper limit of 6000 also makes the later cast to int
                                   // lossless.
                                   return engine::Options::ParseInt(v, 0, kFramesToReachBattle,
                                                                    options.warmup);
                               }});
    const engine::Options::ParseResult parsed = engine::Options::Parse(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.helpRequested) {
        std::fputs(engine::Options::HelpText(argc > 0 ? argv[0] : "gatesling").c_str(), stdout);
        return 0;
    }
    static int measured = 0;
    return engine::host::Run({
        .start =
            [allocations] {
                // Dereferenced unchecked: the option parser has accepted the name, provided argv
                // passed WantsPlayedBattle.
                const PlayedBattleCase& battle = *FindPlayedBattleCase(options.battle);
                std::printf(
                    "played-battle %s: %s, the bot plays from the first scene; %lld frames of warm-up, "
                    "%lld measured\n",
                    std::string(battle.name).c_str(), std::string(battle.summary).c_str(),
                    static_cast<long long>(options.warmup), static_cast<long long>(options.frames));
                std::fflush(stdout);
                Running() = std::make_unique<PlayedBattle>(battle, int(options.warmup), allocations);
                return Running()->Start();
            },
        .frame =
            [] {
                // Frames back to back for a while, then back to the host (the page stays responsive).
                PlayedBattle& battle = *Running();
                // The limit is tested between frames, so one long frame can overrun it. With 4 ms
                // frames, a slice holds about 25. Time between slices stays out of the figures, as
                // FrameMeter times single steps.
                const auto until = Clock::now() + std::chrono::milliseconds(100);
                while (Clock::now() < until) {
                    if (battle.stage() == PlayedBattle::Stage::Failed) return false;
                    if (battle.stage() != PlayedBattle::Stage::Ready) {
                        battle.Advance();
                        continue;
                    }
                    // Tested before measuring: with 300 frames, measured runs from 0 to 299, and
                    // the next pass ends the run.
                    if (measured >= options.frames) return false;
                    battle.MeasureFrame();
                    ++measured;
                }
                return true;
            },
        .stop =
            [] {
                int status = 0;
                if (PlayedBattle* battle = Running().get()) {
                    if (battle->error().empty()) {
                        std::printf("played-battle: %s\n", FiguresJson(*battle).c_str());
                    } else {
                        // What the game said before it went wrong.
                        const auto& lines = battle->game().harness->log().Lines();
                        // The last 20 lines at most: of 25 lines, it starts at index 5. The
                        // comparison keeps the unsigned subtraction from wrapping on a short log.
                        const size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
                        for (size_t i = from; i < lines.size(); ++i)
                            std::fprintf(stderr, "  %s\n", lines[i].text.c_str());
                        std::fprintf(stderr, "gatesling: played battle %s: %s\n",
                                     std::string(battle->battle().name).c_str(), battle->error().c_str());
                        status = 1;
                    }
                }
                std::fflush(stdout);
                // Destroys the game and removes its data directory, after the figures and the log
                // have been read.
                Running().reset();
                return status;
            },
        .paced = false,
    });
}

}  // namespace Client::measure

// Measured runs of the game, headless at 0.02 s a frame (one physics step per frame), with the
// game's engine modules installed as the game installs them. bench/battle drives them through
// Google Benchmark; the game program runs a played battle with --played-battle NAME (RunPlayedBattle
// below), natively and in the browser, so the same battle is measured the same way on both.
//
//   HeadlessGame   one run of the game in a fresh data directory, with an optional prepared save
//                  and the autoplay bot in the player's seat; torn down with the object.
//   FrameMeter     times single frames and gives the figures: ms_median and ms_mean per frame,
//                  physics_ms (the physics module's fixed step, timed by two marker modules
//                  registered around it), physics_share, allocs_per_frame (through the program's
//                  allocation counter, when it has one), alloc_frames (frames that allocated at
//                  all), allocs_median (allocations in the median frame) and draw_calls (the 3D
//                  renderer's and the UI's per frame; zero headless, where nothing is drawn).
//   PlayedBattle   a battle the bot plays from the first scene, as a player would, from one of the
//                  saves of PlayedBattleCases: it taps through the first scene and the lobby into
//                  the battle, a warm-up follows, then every measured frame is one frame of it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/TestHarness.h"

namespace engine {
class RenderModule;
class UiModule;
}  // namespace engine
namespace engine::ecs {
class World;
}

namespace Client {

class GameStartup;
class SaveService;

namespace measure {

// Heap allocations so far, counted by a replaced global operator new (bench/ecs/AllocationCounter.h);
// null where the program does not count them.
using AllocationCounter = long long (*)();

struct HeadlessGameSettings {
    bool bot = false;  // the autoplay bot plays (policy none: it buys nothing, it shoots)
    // A save written into the data directory before the game starts (its records hold their
    // defaults before the call); none: the game starts without a save, as a new player.
    std::function<void(SaveService&)> save;
    // Puts back process-wide state a previous run left (service singletons, simulated SDKs), for
    // programs that run the game more than once; called before the save is written and after the
    // run is torn down.
    std::function<void()> resetProcess;
};

class HeadlessGame {
public:
    explicit HeadlessGame(const HeadlessGameSettings& settings = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Empty, or what went wrong while preparing the run (the data directory, the save).
    const std::string& error() const { return _error; }

    // The level's start-up object and its world (null / undefined before a level has loaded).
    GameStartup* Startup() const;
    engine::ecs::World& World() const;
    bool HasWorld() const;
    // Client::Game::State of the level's game entity as an int; -1 when there is none.
    int GameState() const;

    std::unique_ptr<engine::TestHarness> harness;

private:
    std::string _dataDir;
    std::string _error;
    std::function<void()> _resetProcess;
};

struct FrameFigures {
    int frames = 0;
    double msMedian = 0;
    double msMean = 0;
    double physicsMs = 0;
    double physicsShare = 0;
    bool allocationsCounted = false;
    double allocsPerFrame = 0;
    double allocFrames = 0;
    double allocsMedian = 0;
    double drawCalls = 0;
};

// Records measured frames; a frame allocates nothing of its own here (the records are reserved).
// Made after the game's modules are registered (it finds the renderer and the UI once).
class FrameMeter {
public:
    explicit FrameMeter(AllocationCounter allocations, std::size_t reserve = 4096);
    // Runs one frame and records it.
    void Frame(engine::TestHarness& harness);
    FrameFigures Figures() const;

private:
    AllocationCounter _allocations;
    const engine::RenderModule* _render = nullptr;
    const engine::UiModule* _ui = nullptr;
    std::vector<double> _ms;
    std::vector<double> _physicsMs;
    std::vector<long long> _allocs;
    long long _allocFrames = 0;
    long long _drawCalls = 0;
};

// A played battle's starting save.
struct PlayedBattleCase {
    std::string_view name;     // "L1New"
    std::string_view summary;  // one line for --help and errors
    void (*save)(SaveService&);
};
// L1New: Level 1 at a new save (consent given). L18Full: Level 18 at full upgrades (units 5, hp 10,
// damage 10, all six launch items).
std::span<const PlayedBattleCase> PlayedBattleCases();
const PlayedBattleCase* FindPlayedBattleCase(std::string_view name);

inline constexpr int kPlayedBattleWarmup = 600;    // frames in the battle before measuring
inline constexpr int kFramesToReachBattle = 6000;  // the bot's limit from the first scene in

class PlayedBattle {
public:
    enum class Stage { Entering, WarmingUp, Ready, Failed };

    PlayedBattle(const PlayedBattleCase& battle, int warmupFrames, AllocationCounter allocations,
                 std::function<void()> resetProcess = {});

    // Loads the first scene. False (see error()) when the save or the scene fails.
    bool Start();
    // One frame toward the measured frames: into the battle, then the warm-up. Ready once they
    // are done; Failed (see error()) when the bot never reaches the battle.
    Stage Advance();
    Stage stage() const { return _stage; }
    // Runs Advance until Ready or Failed.
    Stage AdvanceToReady();
    // One measured frame (after Ready).
    void MeasureFrame();

    FrameFigures Figures() const { return _meter.Figures(); }
    int inBattleFrames() const { return _inBattle; }  // measured frames the battle was still on
    int units() const;                                // the enemy units of the battle now
    const std::string& error() const { return _error; }
    const PlayedBattleCase& battle() const { return _case; }
    HeadlessGame& game() { return _game; }

private:
    const PlayedBattleCase& _case;
    HeadlessGame _game;
    FrameMeter _meter;
    int _warmup;
    int _framesEntering = 0;
    int _framesWarm = 0;
    int _inBattle = 0;
    engine::ecs::World* _world = nullptr;
    Stage _stage = Stage::Entering;
    std::string _error;
};

// The figures as one line of JSON: {"battle":"L1New","scene":"levels/Level01","frames":300,...}
// (the allocation figures only where they are counted).
std::string FiguresJson(const PlayedBattle& battle);

// The game program's measurement run, instead of the game: when argv holds --played-battle.
//   --played-battle NAME   the battle (L1New, L18Full)
//   --frames N             measured frames (300)
//   --warmup N             frames in the battle before measuring (600)
// Prints "played-battle: " and FiguresJson to stdout at the end. Frames follow each other as fast
// as they run (the browser does not pace them). Exit status 0, 1 (the battle could not be measured:
// said on stderr), 2 (bad command line).
bool WantsPlayedBattle(int argc, const char* const* argv);
int RunPlayedBattle(int argc, const char* const* argv, AllocationCounter allocations);

}  // namespace measure
}  // namespace Client

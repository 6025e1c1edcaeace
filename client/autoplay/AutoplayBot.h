// AutoplayBot: a player made of code. Every frame, before the UI routes the pointer, it looks at
// what the screen shows (the game's state, the widgets, the slingshot, the enemies) and feeds
// pointer events into engine::Input, the same way the platform or an --input script does. It
// reads the game; it never changes it, so a recording of its input (--record) replays the same
// run without the bot.
//
// What it does, screen by screen:
// - Consent screen: accepts.
// - Lobby: buys upgrades by its policy, one tap at a time, then presses "lobby.start".
// - Battle: picks a target (the enemy group nearest the gate, or a wave point while none is out;
//   soldiers always go in front of the wave point nearest the gate),
//   works out with AimSolver which camera offset puts the landing marker there, presses away from
//   any widget, drags by the pixels that offset needs, holds until the camera has settled and the
//   slingshot is charged and loaded, then lets go. The same gestures serve both control schemes:
//   scheme A stretches on the press and launches on the release after its minimum stretch time,
//   scheme B launches on the release while charged. The target is re-solved while holding, so a
//   marching group is followed.
// - Win screen: waits for the coins to arrive, presses "win.next"; fail screen: "fail.restart".
// - Adverts: waits until they end; in a window it presses the advert's close button when allowed.
// It logs one line per level ("Autoplay.Level level=3 result=win seconds=84.20 door=1450/2000
// shots=31 coins=24 ... held=120 upgrades=1/2/2 at=431.2": coins held and upgrade levels when the
// battle started, game time since the start) and quits after --autoplay-levels results or once
// --autoplay-until-level is won.
//
// Decisions:
// - A widget that has only just appeared is not tapped until the UI takes presses on it (0.3 s,
//   UiModule::TakesPress), as a person needs a moment to see a new screen; the bot waits for it
//   instead of tapping on and retrying.
// - Pointer positions are whole pixels, so recorded moves add up to the same deltas on replay.
// - Drags move at most kMaxDragPixels per frame, like a quick finger; a drag may leave the window
//   when the aim needs more than the window is wide (scripted input allows it).
// - Arrows and stones are held back while no enemy is on the field; units are launched towards the
//   wave point, where they meet the next wave. A target beyond the marker's reach is shot at the
//   nearest point the marker reaches: holding volleys until the group came in reach won no battle
//   of 30 on levels 5-14 at the new save state (the slingshot stays blocked while the queue's
//   soldiers wait behind the volley).
// - The bot aims where the group is, not where it will be: leading it by the flight time did not
//   win more battles (13 of 30 against 16 of 30 on levels 5-14), and a person aims the same way.
// - Skill (AutoplaySkill) stands for a person's mistakes: the aimed point is moved by a normal
//   landing error drawn at each press, a new target waits for the reaction time, a ready shot for
//   the hesitation, and some shots go to the group farthest from the gate. Only the expert throws
//   soldiers to the rally point: a person throws them at the enemies.
// - A battle longer than kMaxBattleSeconds of game time ends the run with result=timeout: an idle
//   player on a level nobody can lose would otherwise play forever.
#pragma once

#include <deque>
#include <optional>
#include <random>
#include <string>

#include "client/autoplay/AimSolver.h"
#include "client/components/GameComponents.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace engine::ecs {
class World;
}

namespace Client {

class GameStartup;

enum class AutoplayPolicy {
    Cheapest,  // buys the cheapest upgrade while it can
    Units,     // saves for the units upgrade; the others once units are at their cap
    None,      // buys nothing
    Idle,      // buys nothing and never shoots: the player who walked away
};

// How well the bot plays: what separates a person from perfect aim. Expert is the bot with no
// error at all; casual and novice add a person's mistakes, drawn from the run's seed (the bot's own
// generator, so the game's random numbers are the same at every skill).
struct AutoplaySkill {
    const char* name = "expert";
    float landingSpread = 0;  // metres: standard deviation of the landing error, on each ground axis
    float reaction = 0;       // seconds before a new target (a wave out, a group nearer) is aimed at
    float hesitation = 0;     // seconds held after the shot is ready, before letting go
    float wrongGroup = 0;     // chance that a shot goes to another group than the nearest
    bool rally = true;        // soldiers go in front of the nearest wave point (else at the nearest group)

    static std::optional<AutoplaySkill> FromName(std::string_view name);
};

struct AutoplaySettings {
    bool enabled = false;
    int64_t levels = 0;      // stop after this many level results; 0: play on
    int64_t untilLevel = 0;  // stop once this level (as shown, counting on past the last) is won; 0: off
    AutoplayPolicy policy = AutoplayPolicy::Cheapest;
    bool windowed = false;  // a person may be watching: close adverts by their button
    bool logShots = false;  // one line per shot: target, marker, predicted landing
    AutoplaySkill skill;
    uint32_t seed = 0;  // the run's seed: the skill's mistakes are drawn from it
    // Plays nothing: watches a person's shots and logs each release (Autoplay.Watch: time held,
    // reaction to a new group, time held still once charged, where the marker stood against the
    // nearest group). --autoplay-log-shots without --autoplay.
    bool watchOnly = false;

    static std::optional<AutoplayPolicy> PolicyFromName(std::string_view name);
    static const char* PolicyName(AutoplayPolicy policy);
};

class AutoplayBot {
public:
    static constexpr float kMaxDragPixels = 24;      // per frame
    static constexpr float kMaxBattleSeconds = 900;  // game time
    static constexpr float kTapGap = 0.25f;          // seconds between two taps in menus
    // Mixed into the run's seed for the skill's draws, so they are not the game's own sequence.
    static constexpr uint32_t kSkillSeedSalt = 0x5EEDB07u;

    explicit AutoplayBot(AutoplaySettings settings)
        : _settings(settings), _random(settings.seed ^ kSkillSeedSalt) {}

    // Looks at the game and feeds this frame's input. Call once per frame after the platform's
    // events and before the UI routes the pointer.
    void Tick();

    int levelsDone() const { return _levelsDone; }
    bool pointerHeld() const { return _held; }
    engine::Vector2 pointer() const { return _pointer; }
    const AimSolver& solver() const { return _solver; }

private:
    struct Step {
        int afterFrames;  // frames to wait before feeding it
        engine::InputEvent event;
    };
    struct Level {
        int level = 0;  // as shown to the player (counter + 1)
        float battleStart = -1;
        int32_t coinsAtStart = 0;
        std::string upgradesAtStart = "0/0/0";  // units/hp/damage levels held when the battle starts
        int shots = 0;
        bool reported = false;
        float resultTime = -1;  // game time the result was first seen
        int32_t lastMoney = 0;
        float moneyStableSince = 0;
        std::string result;
        float seconds = 0;
        std::string door;
    };

    void Feed(const engine::InputEvent& event);
    void Tap(engine::Vector2 at, bool thenRelease = true);
    enum class TapResult {
        Tapped,
        Waiting,  // the widget is there but has only just appeared: the bot looks before it taps
        Missing,  // hidden, covered or not clickable
    };
    TapResult TapWidget(std::string_view name);
    bool RunQueue();

    void Lobby(engine::ecs::World& world, GameStartup& startup);
    struct BattleFrame;
    void Battle(engine::ecs::World& world, GameStartup& startup, Game& game);
    bool SeeBattle(engine::ecs::World& world, GameStartup& startup, Game& game, BattleFrame& frame) const;
    void BeginBattle(float now);
    void EndByTimeout(float now);
    static bool PouchHoldsUnits(const BattleFrame& frame);
    void NoticeTarget(float now, const engine::Vector3& target, bool enemiesOut);
    void DrawMistakes(bool units);
    bool SolveAim(const BattleFrame& frame, const engine::Vector3& target, AimPose& pose);
    void PressForShot(const BattleFrame& frame, GameStartup& startup, bool units,
                      std::optional<engine::Vector3> target);
    bool ReadyToRelease(const BattleFrame& frame, const AimPose& pose) const;
    void HoldShot(const BattleFrame& frame, bool units, const engine::Vector3& target);
    void LogShot(const BattleFrame& frame, const AimPose& pose, const engine::Vector3& target,
                 bool units) const;
    void Result(engine::ecs::World& world, GameStartup& startup, Game& game);
    void Watch(engine::ecs::World& world, GameStartup& startup, Game& game);
    void Report(Level& level);
    bool HandleAdvert();
    // The group nearest the gate, or with `wrongGroup` the group farthest from it.
    std::optional<engine::Vector3> PickTarget(GameStartup& startup, bool units, bool& enemiesOut,
                                              bool wrongGroup = false);
    engine::Vector2 PressPoint(engine::Vector2 drag) const;
    void ReleasePointer();

    AutoplaySettings _settings;
    engine::Ref<GameStartup> _startup;
    const void* _worldSeen = nullptr;  // the level world the bot is playing
    std::deque<Step> _queue;
    engine::Vector2 _pointer{0, 0};
    bool _held = false;
    float _nextTapTime = 0;
    int _levelsDone = 0;
    Level _level;

    // Battle.
    AimSolver _solver;
    std::vector<engine::Vector3> _enemies;  // PickTarget's scratch
    std::optional<engine::Vector2> _aim;    // solved camera offset for the current target
    float _aimTime = -1;
    bool _aimValid = false;  // the target may be shot at (enemies out, or units)
    float _releaseTime = -1;
    int32_t _lastPurchaseLevelSum = -1;
    int _refusedTaps = 0;

    // Skill: the mistakes of the shot being held, and the target the bot has reacted to.
    std::mt19937 _random;
    engine::Vector3 _shotError{0};
    bool _shotWrongGroup = false;
    std::optional<engine::Vector3> _seenTarget;  // the target last seen before a press
    bool _seenEnemies = false;                   // whether that target was an enemy group
    float _reactUntil = -1;                      // no press before this time
    float _readySince = -1;                      // when the held shot first was ready to go

    // Watching a person (watchOnly).
    struct WatchState {
        float targetSince = -1;  // when the current target group first showed
        float lastRelease = -1;
        float pressTime = -1;
        float reaction = -1;  // of the press being held; -1 when it follows no new group
        float lastMove = -1;
        float chargedSince = -1;
        engine::Vector2 lastPointer{0, 0};
    };
    WatchState _watch;
};

}  // namespace Client

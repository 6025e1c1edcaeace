#include "client/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/autoplay/WidgetLocator.h"
#include "client/components/CharacterComponents.h"
#include "client/components/EconomyComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/config/PlayerLockItemConfig.h"
#include "client/config/UpgradePopupConfig.h"
#include "client/services/SaveService.h"
#include "client/systems/SlingshotExtension.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/GameStartup.h"
#include "client/view/SlingshotView.h"
#include "engine/app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ecs/Filter.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "shared/Service.h"

namespace Client {

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kShowTweenSeconds = 1.2f;    // the slingshot rises into view at battle start
constexpr float kPressBeforeCharged = 1.0f;  // seconds of reload left when the bot takes hold
constexpr float kResolveEvery = 0.2f;        // seconds between aim updates while holding
constexpr float kSettledDegrees = 0.5f;      // camera within this of its aim counts as still
constexpr float kGroupRadius = 4.0f;         // metres: enemies this close to the leader are one group
// A target this far from the one last seen is a new one, which takes the reaction time to aim at.
constexpr float kNewTargetDistance = 2 * kGroupRadius;
constexpr float kPressAfterRelease = 0.1f;    // seconds after a release before the next press
constexpr float kMinDegreesPerPixel = 1e-6f;  // below this the drag cannot turn the camera: no aim
// Enemies fight player units wherever they are, as long as any is alive, and walk to the door only
// when none is; an enemy at the door stays there. So soldiers are thrown far out, kRallyInset in
// front of the wave point nearest the gate: the walking enemies turn back to them, and every
// wave meets them as it comes out. Arrows and stones go to the group nearest the gate.
constexpr float kRallyInset = 6.0f;       // metres from the wave point towards the gate
constexpr float kWinWatchSeconds = 2.0f;  // the win screen is watched at least this long
constexpr float kWinWatchMax = 8.0f;
constexpr float kCoinsStableSeconds = 0.7f;  // no coin arrived for this long: the reward is in
constexpr float kFailWatchSeconds = 1.0f;    // the fail screen is watched this long
constexpr int kMaxRefusedTaps = 3;
constexpr float kAdvertCloseFromTop = 0.726f;  // the advert overlay's close button, a share of the height //
                                               // taps on an upgrade card that bought nothing before giving up

// Where a drag starts, as fractions of the window: it ends as near the middle of the lower half as
// it can, the press kept off the edges, and stepped down past any widget it would land on.
constexpr float kPressCentreX = 0.5f;
constexpr float kPressCentreY = 0.4f;
constexpr float kPressMinX = 0.1f;
constexpr float kPressMaxX = 0.9f;
constexpr float kPressMinY = 0.15f;
constexpr float kPressMaxY = 0.8f;
constexpr float kPressStepY = 0.05f;  // moved down by this past a widget
constexpr int kPressSteps = 8;        // at most this many steps

float Now() {
    return engine::Time::TimeSinceStart();
}

SaveService* Save() {
    return Vortell::Service<SaveService>::IsRegistered() ? Vortell::Service<SaveService>::Get() : nullptr;
}

// Counts as 0 when there is no save or no money service, so callers need no check of their own.
int32_t Money() {
    SaveService* s = Save();
    return s != nullptr && s->moneyService ? s->moneyService->amount() : 0;
}

float HorizontalDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float AngleDegrees(const engine::Quaternion& a, const engine::Quaternion& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * engine::pmath::Acos(d));
}

// Indexed by the upgrade id that Lobby chooses, so the order must match the ids of GetCostWithId;
// id 0 is units.
const char* const kUpgradeWidgets[3] = {"upgrade.units", "upgrade.hp", "upgrade.damage"};

}  // namespace

// The skills. Expert is the perfect bot. Casual is fitted to hand play at 540x960 watched with
// --autoplay-log-shots (no --autoplay: Autoplay.Watch lines, where the marker stood against the
// nearest group at each release, and the timings) beside --record; novice is a clearly weaker
// person. The README's "Bot skill" section gives the measured figures.
std::optional<AutoplaySkill> AutoplaySkill::FromName(std::string_view name) {
    if (name == "expert") return AutoplaySkill{"expert", 0, 0, 0, 0, true};
    if (name == "casual") return AutoplaySkill{"casual", 2.5f, 0.7f, 0.6f, 0.12f, false};
    if (name == "novice") return AutoplaySkill{"novice", 4.0f, 1.5f, 1.0f, 0.30f, false};
    return std::nullopt;
}

// Names must match exactly; anything else gives nullopt, which leaves the handling to the caller.
std::optional<AutoplayPolicy> AutoplaySettings::PolicyFromName(std::string_view name) {
    if (name == "cheapest") return AutoplayPolicy::Cheapest;
    if (name == "units") return AutoplayPolicy::Units;
    if (name == "none") return AutoplayPolicy::None;
    if (name == "idle") return AutoplayPolicy::Idle;
    return std::nullopt;
}

const char* AutoplaySettings::PolicyName(AutoplayPolicy policy) {
    switch (policy) {
        case AutoplayPolicy::Cheapest:
            return "cheapest";
        case AutoplayPolicy::Units:
            return "units";
        case AutoplayPolicy::None:
            return "none";
        case AutoplayPolicy::Idle:
            return "idle";
    }
    return "?";
}

// ---- input -----------------------------------------------------------------------------------

void AutoplayBot::Feed(const engine::InputEvent& event) {
    // Events go to the game first and are then mirrored in _pointer and _held, which later moves
    // and releases build on. The bot's events must therefore all pass through here. Only button 0
    // counts as holding.
    engine::Input::Apply(event);
    if (event.IsPointer()) _pointer = event.position;
    if (event.kind == engine::InputEvent::Kind::PointerDown && event.button == 0) _held = true;
    if (event.kind == engine::InputEvent::Kind::PointerUp && event.button == 0) _held = false;
}

// Presses at once and queues the release for a later tick, so the game sees the pointer down in
// between. Without thenRelease the press is held until ReleasePointer.
void AutoplayBot::Tap(Vector2 at, bool thenRelease) {
    engine::InputEvent down;
    down.kind = engine::InputEvent::Kind::PointerDown;
    down.position = at;
    Feed(down);
    if (thenRelease) {
        engine::InputEvent up = down;
        up.kind = engine::InputEvent::Kind::PointerUp;
        // A press on tick 10 is followed by a waiting tick 11 and the release on tick 12.
        _queue.push_back({1, up});
    }
    _nextTapTime = Now() + kTapGap;
}

AutoplayBot::TapResult AutoplayBot::TapWidget(std::string_view name) {
    const std::optional<Vector2> at = WidgetLocator::Find(name);
    if (!at) return TapResult::Missing;
    if (!WidgetLocator::Settled(*at)) return TapResult::Waiting;
    Tap(*at);
    return TapResult::Tapped;
}

// Returns true while an event is still waiting, which ends the tick. Events that are due are all
// fed in the same tick, in order.
bool AutoplayBot::RunQueue() {
    while (!_queue.empty()) {
        Step& head = _queue.front();
        if (head.afterFrames > 0) {
            --head.afterFrames;
            return true;
        }
        // Copied because pop_front destroys the step that head refers to.
        const engine::InputEvent event = head.event;
        _queue.pop_front();
        Feed(event);
    }
    return false;
}

// Lets go at the last known position, so the release adds no drag of its own. Does nothing when
// the pointer is not held.
void AutoplayBot::ReleasePointer() {
    if (!_held) return;
    engine::InputEvent up;
    up.kind = engine::InputEvent::Kind::PointerUp;
    up.position = _pointer;
    Feed(up);
}

bool AutoplayBot::HandleAdvert() {
    const std::optional<engine::sdk::ShowingAdvert> advert =
        engine::sdk::AdsMediationSdk::Instance().showingAdvert();
    if (!advert) return false;
    // Headless adverts close themselves; in a window the player presses the overlay's close
    // button once its countdown allows.
    if (_settings.windowed && advert->secondsLeft <= 0 && Now() >= _nextTapTime) {
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        Tap(Vector2(std::round(w * 0.5f), std::round(h * (1.0f - kAdvertCloseFromTop))));
    }
    return true;
}

// ---- frame -----------------------------------------------------------------------------------

void AutoplayBot::Tick() {
    if (!_settings.watchOnly) {
        if (RunQueue()) return;
        if (HandleAdvert()) return;
    }

    GameStartup* startup = _startup.get();
    if (startup == nullptr) {
        startup = engine::FindObjectOfType<GameStartup>();
        if (startup == nullptr) return;
        _startup = startup;
        _level = Level{};
        _aim.reset();
        _releaseTime = -1;
        _lastPurchaseLevelSum = -1;
        _refusedTaps = 0;
        _seenTarget.reset();
        _seenEnemies = false;
        _reactUntil = -1;
        _readySince = -1;
    }
    engine::ecs::World* world = startup->world();
    if (world == nullptr) return;
    auto& games = world->GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>();
    if (games.Count() == 0) return;
    Game& game = games.Get1(games.ItemAt(0));

    if (_settings.watchOnly) {
        Watch(*world, *startup, game);
        return;
    }
    switch (game.state) {
        case Game::State::Lobby:
            Lobby(*world, *startup);
            break;
        case Game::State::Game:
            Battle(*world, *startup, game);
            break;
        case Game::State::Win:
        case Game::State::Fail:
            Result(*world, *startup, game);
            break;
    }
}

// ---- lobby -----------------------------------------------------------------------------------

void AutoplayBot::Lobby(engine::ecs::World& world, GameStartup& startup) {
    if (Now() < _nextTapTime) return;
    if (TapWidget("gdrp.accept") != TapResult::Missing) return;

    SaveService* save = Save();
    const Config* config = startup.config.get();
    if (save != nullptr && save->upgradeSaves && config != nullptr &&
        _settings.policy != AutoplayPolicy::None && _settings.policy != AutoplayPolicy::Idle) {
        const UpgradeSaves& upgrades = *save->upgradeSaves;
        const int32_t levelSum = upgrades.unitsLevel + upgrades.hpLevel + upgrades.damageLevel;
        // A tap that bought nothing (the popup not ready, a button covered) is retried a few times.
        if (levelSum == _lastPurchaseLevelSum) ++_refusedTaps;
        const int32_t money = Money();
        int offering = -1;
        for (auto item : world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<UiUpgradePopup>>>())
            offering = world.Get<UiUpgradePopup>(item.entity).rewardedButtonId;
        const UpgradePopupConfig* popup = config->upgradePopupConfig.get();
        const bool unitsMaxed = popup != nullptr && popup->IsUnitsMaxLevel(upgrades.unitsLevel);
        int choice = -1;
        auto affordable = [&](int id) {
            return id != offering && !(id == 0 && unitsMaxed) &&
                   upgrades.GetCostWithId(id, config->upgrade) <= money;
        };
        if (_settings.policy == AutoplayPolicy::Units && !unitsMaxed) {
            if (affordable(0)) choice = 0;  // otherwise keep saving for it
        } else {
            for (int id = 0; id < 3; ++id)
                if (affordable(id) && (choice < 0 || upgrades.GetCostWithId(id, config->upgrade) <
                                                         upgrades.GetCostWithId(choice, config->upgrade)))
                    choice = id;
        }
        if (choice >= 0 && _refusedTaps < kMaxRefusedTaps) {
            if (levelSum != _lastPurchaseLevelSum) _refusedTaps = 0;
            _lastPurchaseLevelSum = levelSum;
            // Waiting for the card counts as no tap: the level sum must not count a refusal.
            switch (TapWidget(kUpgradeWidgets[choice])) {
                case TapResult::Tapped:
                    return;
                case TapResult::Waiting:
                    _lastPurchaseLevelSum = -1;
                    return;
                case TapResult::Missing:
                    break;
            }
        }
    }
    // The battle starts on the press itself.
    TapWidget("lobby.start");
}

// ---- battle ----------------------------------------------------------------------------------

std::optional<Vector3> AutoplayBot::PickTarget(GameStartup& startup, bool units, bool& enemiesOut,
                                               bool wrongGroup) {
    const SceneData* scene = startup.sceneData.get();
    GameService* service = startup.gameService();
    if (scene == nullptr || service == nullptr) return std::nullopt;
    const engine::Transform* door = scene->door.get();
    const engine::Transform* camera = scene->cameraTransform.get();
    const Vector3 gate = door != nullptr     ? door->position()
                         : camera != nullptr ? camera->position()
                                             : Vector3(0);

    std::vector<Vector3>& enemies = _enemies;  // kept between frames: picking allocates nothing
    enemies.clear();
    for (const auto& ref : service->teamBTransforms)
        if (const engine::Transform* t = ref.get()) enemies.push_back(t->position());
    enemiesOut = !enemies.empty();
    if (enemies.empty()) {
        std::optional<Vector3> best;
        auto consider = [&](const EnemyWavePoint* point) {
            if (point == nullptr || !point->isActive) return;
            const Vector3 p = point->transform().position();
            if (!best || HorizontalDistance(p, gate) < HorizontalDistance(*best, gate)) best = p;
        };
        consider(scene->enemyWavePoint.get());
        for (const auto& p : scene->enemyWavePoints) consider(p.get());
        return best;
    }
    const Vector3* leader = &enemies.front();
    for (const Vector3& e : enemies)
        if (wrongGroup ? HorizontalDistance(e, gate) > HorizontalDistance(*leader, gate)
                       : HorizontalDistance(e, gate) < HorizontalDistance(*leader, gate))
            leader = &e;
    Vector3 sum(0);
    int n = 0;
    for (const Vector3& e : enemies)
        if (HorizontalDistance(e, *leader) <= kGroupRadius) {
            sum += e;
            ++n;
        }
    Vector3 target = sum / static_cast<float>(n);
    if (units && _settings.skill.rally) {
        std::optional<Vector3> rally;
        auto consider = [&](const EnemyWavePoint* point) {
            if (point == nullptr) return;
            const Vector3 p = point->transform().position();
            if (!rally || HorizontalDistance(p, gate) < HorizontalDistance(*rally, gate)) rally = p;
        };
        consider(scene->enemyWavePoint.get());
        for (const auto& p : scene->enemyWavePoints) consider(p.get());
        if (rally) {
            const float d = HorizontalDistance(*rally, gate);
            if (d > kRallyInset) {
                rally->x += (gate.x - rally->x) / d * kRallyInset;
                rally->z += (gate.z - rally->z) / d * kRallyInset;
            }
            return rally;
        }
    }
    return target;
}

Vector2 AutoplayBot::PressPoint(Vector2 drag) const {
    const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
    // Half the drag either side of the centre point, so the press and the release are both on screen.
    Vector2 start(std::clamp(w * kPressCentreX - drag.x * 0.5f, w * kPressMinX, w * kPressMaxX),
                  std::clamp(h * kPressCentreY - drag.y * 0.5f, h * kPressMinY, h * kPressMaxY));
    start = Vector2(std::round(start.x), std::round(start.y));
    for (int i = 0; i < kPressSteps && !WidgetLocator::NameAt(start).empty(); ++i)
        start.y = std::round(start.y + h * kPressStepY);
    return start;
}

// What the bot looks at during a battle: the slingshot, its camera and the level's configuration.
struct AutoplayBot::BattleFrame {
    engine::ecs::World* world = nullptr;
    int slingshotEntity = -1;
    const Slingshot* slingshot = nullptr;
    const CameraControll* control = nullptr;
    const SceneData* scene = nullptr;
    const Config* config = nullptr;
    const SlingshotView* view = nullptr;
    engine::Transform* camera = nullptr;
    float now = 0;
    float degreesPerPixel = 0;  // camera turn per pixel of drag
};

bool AutoplayBot::SeeBattle(engine::ecs::World& world, GameStartup& startup, Game& game,
                            BattleFrame& frame) const {
    int e = -1;
    if (!game.slingshotEntity.Unpack(world, e) || !world.Has<Slingshot>(e) || !world.Has<CameraControll>(e))
        return false;
    frame.world = &world;
    frame.slingshotEntity = e;
    frame.slingshot = &world.Get<Slingshot>(e);
    frame.control = &world.Get<CameraControll>(e);
    frame.scene = startup.sceneData.get();
    frame.config = startup.config.get();
    frame.view = frame.slingshot->view.get();
    frame.camera = frame.scene != nullptr ? frame.scene->cameraTransform.get() : nullptr;
    if (frame.scene == nullptr || frame.config == nullptr || frame.view == nullptr || frame.camera == nullptr)
        return false;
    frame.degreesPerPixel = frame.scene->cameraConfig.sensitivity * engine::Input::AxisPerPixel();
    return true;
}

void AutoplayBot::BeginBattle(float now) {
    _level.battleStart = now;
    _level.coinsAtStart = Money();
    if (SaveService* s = Save(); s != nullptr && s->levelSaves) _level.level = s->levelSaves->level + 1;
    if (SaveService* s = Save(); s != nullptr && s->upgradeSaves) {
        const UpgradeSaves& u = *s->upgradeSaves;
        _level.upgradesAtStart = std::to_string(u.unitsLevel) + "/" + std::to_string(u.hpLevel) + "/" +
                                 std::to_string(u.damageLevel);
    }
}

void AutoplayBot::EndByTimeout(float now) {
    ReleasePointer();
    _level.result = "timeout";
    _level.seconds = now - _level.battleStart;
    Report(_level);
    engine::App::Quit();
}

bool AutoplayBot::PouchHoldsUnits(const BattleFrame& frame) {
    // What is in the pouch, or what the queue loads next, decides where it should land.
    const Slingshot& slingshot = *frame.slingshot;
    if (!slingshot.projectlineTransforms.empty())
        return slingshot.queueType == PlayerLockItemConfig::Type::Unit;
    const PlayerExperienceConfig* list = frame.config->playerExperience.get();
    const PlayerLockItemConfig* item = list != nullptr ? list->ItemAt(slingshot.queueId) : nullptr;
    return item != nullptr && item->type == PlayerLockItemConfig::Type::Unit;
}

void AutoplayBot::NoticeTarget(float now, const Vector3& target, bool enemiesOut) {
    // A person sees a new target (the first enemies out, the next group once one is down) a moment
    // before aiming at it.
    const bool fresh = !_seenTarget || HorizontalDistance(*_seenTarget, target) > kNewTargetDistance ||
                       (enemiesOut && !_seenEnemies);
    if (fresh) _reactUntil = now + _settings.skill.reaction;
    _seenTarget = target;
    _seenEnemies = enemiesOut;
}

bool AutoplayBot::SolveAim(const BattleFrame& frame, const Vector3& target, AimPose& pose) {
    if (!pose.Capture(*frame.slingshot, *frame.camera, *frame.control, frame.scene->cameraConfig))
        return false;
    const AimResult r = _solver.Solve(pose, target, _aim);
    if (!r.found) return false;
    _aim = r.offset;
    _aimTime = frame.now;
    return true;
}

void AutoplayBot::DrawMistakes(bool units) {
    const AutoplaySkill& skill = _settings.skill;
    _shotError = Vector3(0);
    _shotWrongGroup = false;
    if (skill.landingSpread > 0) {
        std::normal_distribution<float> spread(0.0f, skill.landingSpread);
        _shotError.x = spread(_random);
        _shotError.z = spread(_random);
    }
    if (skill.wrongGroup > 0 && !units)
        _shotWrongGroup = std::uniform_real_distribution<float>(0.0f, 1.0f)(_random) < skill.wrongGroup;
}

void AutoplayBot::PressForShot(const BattleFrame& frame, GameStartup& startup, bool units,
                               std::optional<Vector3> target) {
    const float now = frame.now;
    if (_releaseTime >= 0 && now - _releaseTime < kPressAfterRelease) return;
    if (!SlingshotExtension::IsCharged(*frame.world, frame.slingshotEntity) &&
        SlingshotExtension::GetCooldown(*frame.world, frame.slingshotEntity) > kPressBeforeCharged)
        return;
    if (!_aimValid || now < _reactUntil) return;
    _readySince = -1;
    DrawMistakes(units);
    if (_shotWrongGroup || _settings.skill.landingSpread > 0) {
        bool enemiesOut = false;
        target = PickTarget(startup, units, enemiesOut, _shotWrongGroup);
        if (!target) return;
        *target += _shotError;
    }
    AimPose pose;
    if (!SolveAim(frame, *target, pose)) return;
    const Vector2 remaining = *_aim - frame.control->offset;
    const Vector2 drag(remaining.y / frame.degreesPerPixel, -remaining.x / frame.degreesPerPixel);
    Tap(PressPoint(drag), false);
}

bool AutoplayBot::ReadyToRelease(const BattleFrame& frame, const AimPose& pose) const {
    engine::ecs::World& world = *frame.world;
    const int e = frame.slingshotEntity;
    const bool settled =
        AngleDegrees(frame.camera->rotation(), pose.RotationAt(frame.control->offset)) < kSettledDegrees;
    const bool loaded = !frame.slingshot->projectlineTransforms.empty();
    bool stretchedLongEnough = true;
    if (world.Has<SlingshotControllA>(e))
        stretchedLongEnough =
            world.Get<SlingshotControllA>(e).stateTime >= frame.view->stretchedStateDurationMin;
    return SlingshotExtension::IsCharged(world, e) && loaded && settled && stretchedLongEnough && _aimValid &&
           !world.Has<SlingshotReloadEvent>(e);
}

void AutoplayBot::HoldShot(const BattleFrame& frame, bool units, const Vector3& target) {
    // The camera follows the pointer once the controls have unlocked it.
    if (frame.control->isLock) return;
    AimPose pose;
    if (!_aim || frame.now - _aimTime >= kResolveEvery) SolveAim(frame, target, pose);
    if (!_aim) return;
    const Vector2 remaining = *_aim - frame.control->offset;
    float px = std::round(remaining.y / frame.degreesPerPixel);
    float py = std::round(-remaining.x / frame.degreesPerPixel);
    if (px != 0 || py != 0) {
        px = std::clamp(px, -kMaxDragPixels, kMaxDragPixels);
        py = std::clamp(py, -kMaxDragPixels, kMaxDragPixels);
        engine::InputEvent move;
        move.kind = engine::InputEvent::Kind::PointerMove;
        move.position = _pointer + Vector2(px, py);
        Feed(move);
        return;
    }
    if (!pose.Capture(*frame.slingshot, *frame.camera, *frame.control, frame.scene->cameraConfig)) return;
    if (!ReadyToRelease(frame, pose)) return;
    if (_readySince < 0) _readySince = frame.now;
    if (frame.now - _readySince < _settings.skill.hesitation) return;
    _readySince = -1;
    ReleasePointer();
    _releaseTime = frame.now;
    ++_level.shots;
    if (_settings.logShots) LogShot(frame, pose, target, units);
}

void AutoplayBot::LogShot(const BattleFrame& frame, const AimPose& pose, const Vector3& target,
                          bool units) const {
    const engine::Transform* marker = frame.view->trajectoryMarker.get();
    const Vector3 m = marker != nullptr ? marker->position() : Vector3(0);
    const std::optional<Vector3> predicted = pose.LandingAt(frame.control->offset);
    char line[200];
    std::snprintf(line, sizeof line,
                  "Autoplay.Shot target=(%.1f %.1f) marker=(%.1f %.1f) predicted=(%.1f %.1f) units=%d",
                  target.x, target.z, m.x, m.z, predicted ? predicted->x : 0, predicted ? predicted->z : 0,
                  units ? 1 : 0);
    engine::Log::Info(line);
}

void AutoplayBot::Battle(engine::ecs::World& world, GameStartup& startup, Game& game) {
    const float now = Now();
    if (_level.battleStart < 0) BeginBattle(now);
    if (now - _level.battleStart > kMaxBattleSeconds) {
        EndByTimeout(now);
        return;
    }
    if (_settings.policy == AutoplayPolicy::Idle) return;
    if (now - _level.battleStart < kShowTweenSeconds) return;

    BattleFrame frame;
    if (!SeeBattle(world, startup, game, frame)) return;
    frame.now = now;

    const bool units = PouchHoldsUnits(frame);
    bool enemiesOut = false;
    std::optional<Vector3> target =
        PickTarget(startup, units, enemiesOut, _held && _shotWrongGroup && !units);
    _aimValid = target.has_value() && (enemiesOut || units);
    if (!_held && _settings.skill.reaction > 0 && target) NoticeTarget(now, *target, enemiesOut);
    if (_held && target) *target += _shotError;
    if (std::abs(frame.degreesPerPixel) < kMinDegreesPerPixel || !target) return;

    if (_held)
        HoldShot(frame, units, *target);
    else
        PressForShot(frame, startup, units, target);
}

// ---- watching a person ------------------------------------------------------------------------

void AutoplayBot::Watch(engine::ecs::World& world, GameStartup& startup, Game& game) {
    const float now = Now();
    BattleFrame frame;
    if (game.state != Game::State::Game || !SeeBattle(world, startup, game, frame)) {
        _watch = WatchState{};
        _seenTarget.reset();
        _seenEnemies = false;
        return;
    }
    frame.now = now;
    bool enemiesOut = false;
    const std::optional<Vector3> target = PickTarget(startup, false, enemiesOut);
    if (enemiesOut && target) {
        // The same notion of a new target as the bot's reaction: the first enemies out, or a
        // group a good way from the last one.
        if (!_seenTarget || !_seenEnemies || HorizontalDistance(*_seenTarget, *target) > kNewTargetDistance)
            _watch.targetSince = now;
        _seenTarget = *target;
        _seenEnemies = true;
    } else {
        _seenEnemies = false;
    }
    const Vector2 pointer = engine::Input::MousePosition();
    if (engine::Input::RawMouseButtonDown(0)) {
        _watch.pressTime = now;
        // A reaction is the first press after a new target came out.
        _watch.reaction = _watch.targetSince > _watch.lastRelease ? now - _watch.targetSince : -1;
        _watch.lastMove = now;
    } else if (engine::Input::RawMouseButton(0) && pointer != _watch.lastPointer) {
        _watch.lastMove = now;
    }
    _watch.lastPointer = pointer;
    const bool charged = SlingshotExtension::IsCharged(world, frame.slingshotEntity) &&
                         !frame.slingshot->projectlineTransforms.empty();
    if (!charged)
        _watch.chargedSince = -1;
    else if (_watch.chargedSince < 0)
        _watch.chargedSince = now;
    if (!engine::Input::RawMouseButtonUp(0) || _watch.pressTime < 0) return;

    // Held still after the shot could go: the time from the later of the last move and the
    // charge to the release.
    const float still = _watch.chargedSince < 0 ? -1 : now - std::max(_watch.lastMove, _watch.chargedSince);
    const engine::Transform* marker = frame.view->trajectoryMarker.get();
    const Vector3 m = marker != nullptr ? marker->position() : Vector3(0);
    const Vector3 t = target ? *target : Vector3(0);
    char line[256];
    std::snprintf(line, sizeof line,
                  "Autoplay.Watch at=%.2f held=%.2f reaction=%.2f still=%.2f charged=%d enemies=%d units=%d "
                  "marker=(%.1f %.1f) target=(%.1f %.1f) error=(%.1f %.1f)",
                  now, now - _watch.pressTime, _watch.reaction, still, charged ? 1 : 0, enemiesOut ? 1 : 0,
                  PouchHoldsUnits(frame) ? 1 : 0, m.x, m.z, t.x, t.z, m.x - t.x, m.z - t.z);
    engine::Log::Info(line);
    _watch.lastRelease = now;
    _watch.pressTime = -1;
}

// ---- result ----------------------------------------------------------------------------------

void AutoplayBot::Result(engine::ecs::World& world, GameStartup& startup, Game& game) {
    const float now = Now();
    const int32_t money = Money();
    if (_level.resultTime < 0) {
        ReleasePointer();
        _level.resultTime = now;
        _level.result = game.state == Game::State::Win ? "win" : "fail";
        _level.seconds = _level.battleStart >= 0 ? now - _level.battleStart : 0;
        if (_level.level == 0)
            if (SaveService* s = Save(); s != nullptr && s->levelSaves)
                _level.level = s->levelSaves->level + 1;
        char door[64] = "none";
        int de = -1;
        if (GameService* service = startup.gameService();
            service != nullptr && service->doorTarget.entity.Unpack(world, de) && world.Has<Health>(de)) {
            const Health& h = world.Get<Health>(de);
            std::snprintf(door, sizeof door, "%d/%d", h.cur, h.max);
        } else if (const SceneData* scene = startup.sceneData.get(); scene != nullptr) {
            // A fallen door's entity is gone with its health; the level's door health is the maximum.
            std::snprintf(door, sizeof door, "%d/%d", 0, static_cast<int>(scene->doorHealth));
        }
        _level.door = door;
        _level.lastMoney = money;
        _level.moneyStableSince = now;
        return;
    }
    if (_level.reported) return;
    if (money != _level.lastMoney) {
        _level.lastMoney = money;
        _level.moneyStableSince = now;
    }
    const float watched = now - _level.resultTime;
    if (game.state == Game::State::Win) {
        if (watched < kWinWatchSeconds) return;
        if (now - _level.moneyStableSince < kCoinsStableSeconds && watched < kWinWatchMax) return;
    } else if (watched < kFailWatchSeconds) {
        return;
    }
    if (Now() < _nextTapTime) return;
    const bool last =
        (_settings.levels > 0 && _levelsDone + 1 >= _settings.levels) ||
        (_settings.untilLevel > 0 && game.state == Game::State::Win && _level.level >= _settings.untilLevel);
    if (!last && TapWidget(game.state == Game::State::Win ? "win.next" : "fail.restart") != TapResult::Tapped)
        return;
    Report(_level);
    if (last) engine::App::Quit();
}

void AutoplayBot::Report(Level& level) {
    level.reported = true;
    ++_levelsDone;
    char line[256];
    std::snprintf(line, sizeof line,
                  "Autoplay.Level level=%d result=%s seconds=%.2f door=%s shots=%d coins=%d policy=%s "
                  "skill=%s held=%d upgrades=%s at=%.2f",
                  level.level, level.result.c_str(), level.seconds,
                  level.door.empty() ? "none" : level.door.c_str(), level.shots, Money() - level.coinsAtStart,
                  AutoplaySettings::PolicyName(_settings.policy), _settings.skill.name, level.coinsAtStart,
                  level.upgradesAtStart.c_str(), Now());
    engine::Log::Info(line);
}

}  // namespace Client

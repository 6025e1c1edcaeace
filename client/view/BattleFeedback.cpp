/*
 * Gives hits their visible feedback in two independent parts. DamageNumbers keeps a fixed pool of
 * world-space labels: Show claims one, Update ages and places it until its lifetime ends, and
 * LateUpdate turns the live ones to the camera. CameraShake keeps one global shake that Kick
 * starts; an engine module offsets the main camera late in the frame and puts it back at the
 * frame's end, so the offset never builds up. In both parts a negative time means idle.
 */
#include "client/view/BattleFeedback.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "client/config/HitFeedbackConfig.h"
#include "client/view/HitFeedback.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Client {

GS_REGISTER_COMPONENT(DamageNumbers);

namespace {
engine::Ref<DamageNumbers> g_numbers;
constexpr float kFontUnits = 100.0f;  // canvas units of the text; 0.01 m each before scaling

engine::Text* AddLabel(engine::GameObject& canvas, const char* name, engine::Vector2 offset) {
    engine::GameObject* label = engine::GameObject::Create(name);
    label->transform().SetParent(&canvas.transform(), false);
    auto* rect = label->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {400, 140};
    rect->anchoredPosition = offset;
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = kFontUnits;
    text->wrap = false;
    text->alignment = engine::TextAlignment::MiddleCenter;
    return text;
}
}  // namespace

// Creates the pool's object on first use, and again whenever the reference no longer yields a
// component. Callers should fetch the instance anew instead of keeping the pointer.
DamageNumbers* DamageNumbers::Instance() {
    if (g_numbers.get() == nullptr) {
        engine::GameObject* root = engine::GameObject::Create("DamageNumbers");
        g_numbers = root->AddComponent<DamageNumbers>();
    }
    return g_numbers.get();
}

void DamageNumbers::Awake() {
    const DamageNumberConfig& cfg = HitFeedbackConfig::Get().damageNumbers;
    // At least one entry is made whatever the config says, so Show has something to pick.
    const int n = std::clamp(cfg.poolSize, 1, 256);
    _entries.resize(static_cast<size_t>(n));
    for (Entry& e : _entries) {
        engine::GameObject* object = engine::GameObject::Create("DamageNumber");
        object->transform().SetParent(&transform(), false);
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->sizeDelta = {400, 140};
        object->AddComponent<engine::Canvas>()->renderMode = engine::CanvasRenderMode::WorldSpace;
        e.shadow = AddLabel(*object, "Shadow", {6, -6});
        e.text = AddLabel(*object, "Value", {0, 0});
        // Room for 16 characters covers any positive int, which has at most 10 digits, so writing
        // a number later needs no new allocation.
        e.shadow->text.reserve(16);
        e.text->text.reserve(16);
        e.object = object;
        object->SetActive(false);
    }
}

void DamageNumbers::Show(const engine::Vector3& position, int amount, Kind kind) {
    if (_entries.empty() || amount <= 0) return;
    Entry* pick = &_entries[0];
    for (Entry& e : _entries) {
        if (e.age < 0) {
            pick = &e;
            break;
        }
        if (e.age > pick->age) pick = &e;  // all busy: the oldest goes
    }
    const DamageNumberConfig& cfg = HitFeedbackConfig::Get().damageNumbers;
    Entry& e = *pick;
    // One byte of the buffer is held back for the terminator written at `end`.
    const auto [end, ec] = std::to_chars(e.digits.data(), e.digits.data() + e.digits.size() - 1, amount);
    *end = '\0';
    e.age = 0;
    // Measured once and kept for the number's whole life, so its size does not change as the
    // camera moves. The 0.7 below is slightly more than half of the largest pop in Place, 1.35.
    e.scale = HitFeedback::DistanceScale(position);
    // `position` is the number's lowest point: its middle starts half a (popped) digit higher, so
    // it never covers what lies just below, like the unit's bar.
    e.start = position + engine::Vector3(0, 0.7f * cfg.height * e.scale, 0);
    e.color = kind == Kind::Door ? cfg.doorColor : cfg.unitColor;
    if (engine::Text* t = e.text.get()) t->text.assign(e.digits.data());
    if (engine::Text* t = e.shadow.get()) t->text.assign(e.digits.data());
    if (engine::GameObject* o = e.object.get()) o->SetActive(true);
    // Places the entry at once, so a reused one does not keep its former position, size or colour
    // until the next Update.
    Place(e);
}

void DamageNumbers::Place(Entry& e) {
    const DamageNumberConfig& cfg = HitFeedbackConfig::Get().damageNumbers;
    // The same floor as in Update, so fading and expiry agree and a zero lifetime cannot cause a
    // division by zero.
    const float life = std::max(cfg.lifetime, 0.05f);
    const float t = std::clamp(e.age / life, 0.0f, 1.0f);
    const float fadeFrom = std::clamp(cfg.fadeStart, 0.0f, 0.99f);
    // Opaque up to fadeFrom, then linear down to 0. With fadeFrom 0.6, t = 0.8 gives an alpha of
    // 0.5. The cap of 0.99 above keeps the divisor from reaching zero.
    const float alpha = t <= fadeFrom ? 1.0f : 1.0f - (t - fadeFrom) / (1.0f - fadeFrom);
    // Eases out: quick at first, settling as it fades; a little pop in size at the start.
    const float rise = cfg.rise * e.scale * (1.0f - (1.0f - t) * (1.0f - t));
    // Starts at 1.35 times the size and is back to 1 after a sixth of the lifetime.
    const float pop = 1.0f + 0.35f * std::max(0.0f, 1.0f - t * 6.0f);
    engine::GameObject* o = e.object.get();
    if (o == nullptr) return;
    o->transform().SetPosition(e.start + engine::Vector3(0, rise, 0));
    // Converts canvas units to world size: a height of 0.5 at scale and pop 1 gives 0.005, which
    // makes the 100-unit font 0.5 high.
    const float s = cfg.height * e.scale * pop / kFontUnits;
    o->transform().SetLocalScale({s, s, s});
    if (engine::Text* text = e.text.get()) text->color = {e.color.r, e.color.g, e.color.b, e.color.a * alpha};
    if (engine::Text* shadow = e.shadow.get()) {
        const engine::Color& c = HitFeedbackConfig::Get().damageNumbers.shadowColor;
        shadow->color = {c.r, c.g, c.b, c.a * alpha};
    }
}

void DamageNumbers::Update() {
    const float life = std::max(HitFeedbackConfig::Get().damageNumbers.lifetime, 0.05f);
    for (Entry& e : _entries) {
        if (e.age < 0) continue;
        e.age += engine::Time::DeltaTime();
        if (e.age >= life) {
            // Age -1 returns the entry to the pool; Show, LateUpdate and the live queries all go
            // by this sign.
            e.age = -1;
            if (engine::GameObject* o = e.object.get()) o->SetActive(false);
            continue;
        }
        Place(e);
    }
}

void DamageNumbers::LateUpdate() {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    // Same turn as the camera: the canvas's front (seen along its +Z) faces the eye.
    const engine::Quaternion facing = camera->transform().rotation();
    for (Entry& e : _entries)
        if (e.age >= 0)
            if (engine::GameObject* o = e.object.get()) o->transform().SetRotation(facing);
}

int DamageNumbers::liveCount() const {
    int n = 0;
    for (const Entry& e : _entries) n += e.age >= 0 ? 1 : 0;
    return n;
}

// `index` is a pool position, not the n-th live number, so null is normal for an idle entry
// between live ones.
const engine::Text* DamageNumbers::liveText(int index) const {
    if (index < 0 || index >= static_cast<int>(_entries.size())) return nullptr;
    const Entry& e = _entries[static_cast<size_t>(index)];
    return e.age >= 0 ? e.text.get() : nullptr;
}

// ---- CameraShake ---------------------------------------------------------------------------------
namespace {
// One shake for the whole program. A set `moved` means the camera is displaced right now and
// restLocal holds the position to return to.
struct ShakeState {
    float amplitude = 0;
    float duration = 0;
    float time = -1;  // < 0: none
    float lastFrameTime = -1;
    engine::Ref<engine::Transform> moved;  // the camera Apply moved, until Restore
    engine::Vector3 restLocal{0.0f};
};
ShakeState g_shake;

// Ties the shake to the frame: the offset is applied in LateFrame and removed in EndFrame, so code
// running between frames' ends and the next LateFrame sees the camera's own position.
class CameraShakeModule final : public engine::EngineModule {
public:
    static constexpr std::string_view kName = "camera-shake";
    std::string_view Name() const override { return kName; }
    void LateFrame() override { CameraShake::Apply(); }
    void EndFrame() override { CameraShake::Restore(); }
    void OnSceneUnloading(engine::Scene&) override {
        // Restore must go first, because Reset forgets the moved camera without putting it back.
        CameraShake::Restore();
        CameraShake::Reset();
    }
};
}  // namespace

// Starts a shake or replaces a weaker one. The condition is written as a negated comparison so
// that NaN is rejected along with zero and negative values. The module is registered by the first
// valid kick, and the lookup by name prevents a second one.
void CameraShake::Kick(float amplitude, float duration) {
    if (!(amplitude > 0) || !(duration > 0)) return;
    if (engine::EngineModules::Find(CameraShakeModule::kName) == nullptr)
        engine::EngineModules::Register(std::make_unique<CameraShakeModule>());
    ShakeState& s = g_shake;
    // What is left of a running shake is kept if it is stronger than the new one.
    const float left = s.time >= 0 && s.duration > 0 ? s.amplitude * (1.0f - s.time / s.duration) : 0.0f;
    // Halfway through a shake of amplitude 0.4 the remainder counts as 0.2, so a new kick of 0.1
    // is ignored and one of 0.2 or more restarts the time.
    if (left > amplitude) return;
    s.amplitude = amplitude;
    s.duration = duration;
    s.time = 0;
}

bool CameraShake::active() {
    return g_shake.time >= 0;
}

void CameraShake::Apply() {
    ShakeState& s = g_shake;
    // A camera that is still displaced is left alone; a second offset would record the shaken
    // position as the rest position.
    if (s.time < 0 || s.moved.get() != nullptr) return;
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    s.time += engine::Time::DeltaTime();
    if (s.time >= s.duration) {
        s.time = -1;
        return;
    }
    const float fall = 1.0f - s.time / s.duration;
    // The squared fall makes the shake die away softly: at half the duration an amplitude of 0.2
    // is down to 0.05.
    const float a = s.amplitude * fall * fall;
    const float w = 6.2831853f * HitFeedbackConfig::Get().shakeFrequency * s.time;
    engine::Transform& t = camera->transform();
    s.moved = &t;
    s.restLocal = t.localPosition();
    // The offset is turned by the camera's rotation, so it runs along the view's right and up axes
    // and never towards the scene. The different rate and phase of the vertical part keep the
    // motion off a straight line.
    const engine::Vector3 offset =
        t.rotation() * engine::Vector3(a * std::sin(w), 0.7f * a * std::sin(w * 1.37f + 1.0f), 0);
    t.SetPosition(t.position() + offset);
}

void CameraShake::Restore() {
    ShakeState& s = g_shake;
    // Restores the local position, so a parent that has moved in the meantime still carries the
    // camera along.
    if (engine::Transform* t = s.moved.get()) t->SetLocalPosition(s.restLocal);
    s.moved = {};
}

void CameraShake::Reset() {
    g_shake.time = -1;
    g_shake.moved = {};
}

}  // namespace Client

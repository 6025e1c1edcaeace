/*
 * Drives a test scene from the keyboard. Update reads the keys each frame and either raises the
 * flag that FixedUpdate acts on, throws the current ragdoll, or stands it up and steps to the
 * next. The slide and the throws share only point1, so they can run at the same time.
 */
#include "client/debug/TestThrowRagdoll.h"

#include <algorithm>
#include <cmath>

#include "client/systems/GameExtension.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(TestThrowRagdoll);

void TestThrowRagdoll::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) _isMoving = true;
    if (engine::Input::GetKeyDown(engine::KeyCode::F1)) Throw();
    if (engine::Input::GetKeyDown(engine::KeyCode::F2)) StandUpAndNext();
}

void TestThrowRagdoll::FixedUpdate() {
    if (!_isMoving) return;
    engine::Rigidbody* body = rigidbodyy.get();
    const engine::Transform* from = point1.get();
    const engine::Transform* to = point2.get();
    if (body == nullptr || from == nullptr || to == nullptr) return;
    // Clamped at 1, so the slide stops at point2 and then holds the body there on later steps.
    // With speed 0.5 and a step of 0.02 s, each step adds 0.01 and the slide takes 100 steps.
    _progress = std::min(1.0f, _progress + engine::Time::DeltaTime() * speed);
    const engine::Vector3 a = from->position();
    const engine::Vector3 b = to->position();
    body->transform().SetPosition(a + (b - a) * _progress);
}

CharacterRagdoll* TestThrowRagdoll::Current() const {
    if (_current < 0 || _current >= static_cast<int32_t>(characterRagdolls.size())) return nullptr;
    return characterRagdolls[static_cast<size_t>(_current)].get();
}

bool TestThrowRagdoll::Throw() {
    CharacterRagdoll* ragdoll = Current();
    const engine::Transform* target = point1.get();
    if (ragdoll == nullptr || target == nullptr) return false;
    const engine::Transform* hips = ragdoll->hipsForward.get();
    // Without a hips transform the lob starts from the ragdoll's root.
    const engine::Vector3 start = hips != nullptr ? hips->position() : ragdoll->transform().position();
    const engine::Vector3 velocity = GameExtension::GetVelocityForThrow(
        start, target->position(), engine::Physics::gravity().y, throwHeight);
    // A throw with no real solution shows up as NaN or infinity; stopping here keeps it out of the
    // bodies, and the ragdoll's state stays unchanged.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
        engine::Log::Warning("TestThrowRagdoll.Throw: no lob reaches point1 (gravity or throwHeight)");
        return false;
    }
    ragdoll->SetStatePuppet();
    ragdoll->SetRigidbodyVelocity(velocity);
    // The max keeps the range from turning inside out: a throwTorque of 0.1 gives 0.3 to 0.3. The
    // coin toss below picks the direction.
    const float spin = engine::Random::Range(kMinTorque, std::max(kMinTorque, throwTorque));
    AddSpin(*ragdoll, engine::Random::Value() < 0.5f ? -spin : spin);
    return true;
}

void TestThrowRagdoll::StandUpAndNext() {
    if (CharacterRagdoll* ragdoll = Current()) ragdoll->SetStateStandUp();
    // Wraps round, so three ragdolls go 0, 1, 2, 0; the empty check avoids a remainder by zero.
    if (!characterRagdolls.empty())
        _current = (_current + 1) % static_cast<int32_t>(characterRagdolls.size());
}

void TestThrowRagdoll::AddSpin(CharacterRagdoll& ragdoll, float spin) {
    const auto push = [&ragdoll](int bone, float dy) {
        if (bone >= static_cast<int>(ragdoll.rbBones.size())) return;
        engine::Rigidbody* body = ragdoll.rbBones[static_cast<size_t>(bone)].get();
        if (body == nullptr) return;
        engine::Vector3 v = body->velocity();
        v.y += dy;
        body->SetVelocity(v);
    };
    for (const int bone : kSpinUp) push(bone, spin);
    for (const int bone : kSpinDown) push(bone, -spin);
}

}  // namespace Client

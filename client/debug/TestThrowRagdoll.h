// TestThrowRagdoll: a bench for tuning ragdoll throws in a test scene of its own. Space slides a
// body from point1 to point2 over the physics steps; F1 throws the current ragdoll at point1 on
// the same lob the slingshot uses, with a random spin; F2 stands it up and moves on to the next
// ragdoll of the list, so a row of bodies can be thrown one after the other.
//
// The spin is a vertical push in opposite directions on the limbs of the two sides (bones 2, 7
// against 4, 9 of the ragdoll's bone bodies), which turns the body about its long axis.
#pragma once

#include <cstdint>
#include <vector>

#include "client/view/CharacterRagdoll.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

class TestThrowRagdoll final : public engine::Behaviour {
public:
    static constexpr float kMinTorque = 0.3f;   // m/s of the weakest spin push
    static constexpr int kSpinUp[] = {2, 7};    // bone bodies pushed up by the spin
    static constexpr int kSpinDown[] = {4, 9};  // and the ones pushed down

    float speed = 1;                            // slide progress per second (1: the whole way in 1 s)
    engine::Ref<engine::Rigidbody> rigidbodyy;  // the sliding body
    engine::Ref<engine::Transform> point1;      // slide start and throw target
    engine::Ref<engine::Transform> point2;      // slide end
    std::vector<engine::Ref<CharacterRagdoll>> characterRagdolls;
    float throwHeight = 5;     // m the lob peaks above the hips
    float throwTorque = 1.5f;  // m/s of the strongest spin push

    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("rigidbodyy", rigidbodyy);
        v("point1", point1);
        v("point2", point2);
        v("characterRagdolls", characterRagdolls);
        v("throwHeight", throwHeight);
        v("throwTorque", throwTorque);
    }

    void Update() override;
    void FixedUpdate() override;

    // Throws the current ragdoll (F1); false when there is none to throw.
    bool Throw();
    // Stands the current ragdoll up and takes the next one (F2).
    void StandUpAndNext();
    // Adds `spin` to the vertical velocity of the up bones and takes it from the down bones;
    // bones the body does not have are skipped.
    static void AddSpin(CharacterRagdoll& ragdoll, float spin);

    bool isMoving() const { return _isMoving; }
    float progress() const { return _progress; }
    int32_t current() const { return _current; }

private:
    CharacterRagdoll* Current() const;

    bool _isMoving = false;
    float _progress = 0;   // 0 at point1 .. 1 at point2
    int32_t _current = 0;  // index into characterRagdolls
};

}  // namespace Client

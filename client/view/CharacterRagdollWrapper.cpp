/*
 * Turns each order for a ragdoll body into calls on the ragdoll components it refers to, testing
 * every Ref first so that a missing kind is skipped. Sleeping and materials go past those
 * components, straight to the rigid bodies under this object and to the mesh renderers.
 */
#include "client/view/CharacterRagdollWrapper.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(CharacterRagdollWrapper);

void CharacterRagdollWrapper::SetSlingshotState() {
    if (CharacterRagdoll* r = ragdoll1.get()) r->SetStateAnimated();
    // The pose is optional; the rigid bodies are switched off with or without it, after it has
    // been applied.
    if (CharacterRagdoll2* r = ragdoll2.get()) {
        if (const CharacterRagdoll2State* pose = ragdoll2SlingshotState.get()) r->ApplyState(*pose);
        r->SetRigidbodyActive(false);
    }
}

void CharacterRagdollWrapper::SetStatePuppet() {
    if (CharacterRagdoll* r = ragdoll1.get()) r->SetStatePuppet();
    if (CharacterRagdoll2* r = ragdoll2.get()) r->SetStatePuppet();
}

void CharacterRagdollWrapper::SetVelocity(const engine::Vector3& velocity) {
    if (CharacterRagdoll* r = ragdoll1.get()) r->SetRigidbodyVelocity(velocity);
    if (CharacterRagdoll2* r = ragdoll2.get()) r->SetRigidbodyVelocity(velocity);
}

// Two passes: the first only measures, so one moving body leaves all of them awake. Having no
// bodies counts as failure, not as stillness.
bool CharacterRagdollWrapper::SleepIfStill(float speed) {
    bool still = true;
    int bodies = 0;
    gameObject().ForEachComponentInChildren<engine::Rigidbody>(
        [&](engine::Rigidbody& rb) {
            ++bodies;
            // A kinematic body also blocks sleep, whatever its velocity, and a speed equal to the
            // limit counts as moving.
            if (rb.isKinematic() || glm::length(rb.velocity()) >= speed) still = false;
        },
        false);
    if (!still || bodies == 0) return false;
    gameObject().ForEachComponentInChildren<engine::Rigidbody>([](engine::Rigidbody& rb) { rb.Sleep(); },
                                                               false);
    return true;
}

void CharacterRagdollWrapper::SetStateStandUp() {
    if (CharacterRagdoll* r = ragdoll1.get()) r->SetStateStandUp();
    if (CharacterRagdoll2* r = ragdoll2.get()) r->SetStateStandUp();
}

void CharacterRagdollWrapper::SetBodyMaterial(const engine::Material& material) {
    if (engine::MeshRenderer* body = bodyMeshRenderer.get()) body->SetMaterial(material);
    for (const auto& ref : teamRenderers)
        if (engine::MeshRenderer* r = ref.get()) r->SetMaterial(material);
}

}  // namespace Client

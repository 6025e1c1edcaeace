// CharacterRagdollWrapper: the root behaviour of every ragdoll body template (a character
// template's characterRagdollPrefab). The slingshot and the landing code drive the body only
// through it; it forwards to whichever ragdoll kind the body has (both, when both are set) and
// does nothing but set materials when it has neither.
#pragma once

#include <vector>

#include "client/view/CharacterRagdoll.h"
#include "client/view/CharacterRagdoll2.h"
#include "client/view/CharacterRagdoll2State.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Client {

class CharacterRagdollWrapper final : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> checkVelocityBody;  // watched to see the body come to rest
    engine::Ref<engine::MeshRenderer> bodyMeshRenderer;
    std::vector<engine::Ref<engine::MeshRenderer>> teamRenderers;  // also wear the body material
    engine::Ref<CharacterRagdoll> ragdoll1;
    engine::Ref<CharacterRagdoll2> ragdoll2;
    engine::AssetRef<CharacterRagdoll2State> ragdoll2SlingshotState;  // kind-2 pose in the slingshot

    // Every use of a pooled body starts here: kind 1 goes back to Animated with the slingshot pose.
    void SetSlingshotState();
    void SetStatePuppet();
    void SetVelocity(const engine::Vector3& velocity);
    void SetStateStandUp();
    // Puts every bone body to sleep when none moves at `speed` or faster: a body lying still needs
    // no simulation until something (a stone) hits it. True when it sleeps.
    bool SleepIfStill(float speed);
    // The body's own material instance (not the shared one), so pooled bodies never recolour others.
    void SetBodyMaterial(const engine::Material& material);

    template <class V>
    void Reflect(V& v) {
        v("checkVelocityBody", checkVelocityBody);
        v("bodyMeshRenderer", bodyMeshRenderer);
        v("teamRenderers", teamRenderers);
        v("ragdoll1", ragdoll1);
        v("ragdoll2", ragdoll2);
        v("ragdoll2SlingshotState", ragdoll2SlingshotState);
    }
};

}  // namespace Client

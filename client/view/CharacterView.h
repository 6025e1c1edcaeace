// CharacterView: the behaviour on the root of every character template. Its fields are the unit's
// settings (edited per template); its operations drive the animator (mirrored to an optional mount
// animator), the layer and the body materials. Systems reach the unit's scene object only through
// here, and the unit's entity through `ecsEntity`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/config/CharacterProjectileConfig.h"
#include "client/view/CharacterMaterialSetter.h"
#include "engine/anim/Animator.h"
#include "engine/ecs/EntityHandle.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRule.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

class EyeArea;
class HealthBar_InstanceCanvas;

enum class DieType : int32_t { Default = 0, Horseman1 = 1 };
enum class UnitAttackType : int32_t { None = 0, Remote = 1, Melee = 2 };
enum class CharacterAiType : int32_t { Attacking = 0, Bard = 1 };

class CharacterView final : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animator;    // parameters isAttack, isWalk, playMusic, die
    engine::Ref<engine::Transform> blowPoint;  // melee hit effect; a ranged unit's arrow start
    engine::Ref<engine::NavMeshAgent> navAgent;
    engine::Ref<engine::MeshRenderer> bodyMeshRenderer;  // gets the team and the dead material
    // More meshes that wear the body material (limbs, belly), so the team colour covers the figure.
    std::vector<engine::Ref<engine::MeshRenderer>> teamRenderers;
    DieType dieType = DieType::Default;
    UnitAttackType unitAttackType = UnitAttackType::None;
    CharacterAiType aiType = CharacterAiType::Attacking;
    float meeleAttackDistance = 1;  // metres: attack reach and the early stop of the target search
    int32_t damage = 10;            // one melee hit
    int32_t health = 100;           // starting and maximum health
    bool attackOnlyDoor = false;
    bool useIncreaseDamageAbility = false;  // carries the damage aura
    CharacterMaterialSetter deadMaterialSetter;
    engine::Ref<engine::Transform> topFxPoint;        // effects above the unit
    engine::Ref<engine::Animator> animalAnimator;     // a mount mirroring the main animator; optional
    engine::Ref<EyeArea> eyeArea;                     // the aura volume on a child; optional
    engine::Ref<HealthBar_InstanceCanvas> healthBar;  // the floating bar on a child; optional
    engine::Ref<engine::Transform> arrowParent;       // where arrows stick when the animator is not humanoid
    engine::AssetRef<engine::Material> deadMaterial;  // body material after death; optional
    engine::AssetRef<engine::Template> characterRagdollPrefab;  // body template with CharacterRagdollWrapper
    CharacterProjectileConfig projectile;                       // a ranged unit's arrow
    engine::AssetRef<engine::Template> bardFxForAlly;           // shown above allies inside the aura
    std::string blowSound;                // clip of a melee blow landing (assets/audio); empty: "sword_hit"
    engine::ecs::EntityHandle ecsEntity;  // set at creation; not authored

    // Parameters go to the mount too, so both bodies stay in step.
    void SetBool(int id, bool value);
    void SetTrigger(int id);
    void SetLayer(int layer);
    void SetBodyMaterial(const engine::AssetRef<engine::Material>& material);
    // deadMaterial (when set) on the body, then the extra pairs of deadMaterialSetter.
    void SetDeadMaterial();
    // Brings the bones of a unit whose animators thin their pose writes (far or out of view) up
    // to date, before code reads where a bone stands.
    void RefreshPoses() const;
    // Hips bone of a humanoid animator; else arrowParent; else the animator's (or this) transform.
    engine::Transform& GetArrowParent() const;

    template <class V>
    void Reflect(V& v) {
        v("animator", animator);
        v("blowPoint", blowPoint);
        v("navAgent", navAgent);
        v("bodyMeshRenderer", bodyMeshRenderer);
        v("teamRenderers", teamRenderers);
        v("dieType", dieType);
        v("unitAttackType", unitAttackType);
        v("aiType", aiType);
        v("meeleAttackDistance", meeleAttackDistance);
        v("damage", damage);
        v("health", health, engine::Range(1, 1000000));
        v("attackOnlyDoor", attackOnlyDoor);
        v("useIncreaseDamageAbility", useIncreaseDamageAbility);
        v("deadMaterialSetter", deadMaterialSetter);
        v("topFxPoint", topFxPoint);
        v("animalAnimator", animalAnimator);
        v("eyeArea", eyeArea);
        v("healthBar", healthBar);
        v("arrowParent", arrowParent);
        v("deadMaterial", deadMaterial);
        v("characterRagdollPrefab", characterRagdollPrefab);
        v("projectile", projectile);
        v("bardFxForAlly", bardFxForAlly);
        v("blowSound", blowSound);
    }
};

}  // namespace Client

/*
 * Carries out what systems ask of a unit's scene object: animator parameters, layer, body
 * materials and the place where arrows stick. Each call resolves its Refs afresh and skips the
 * empty ones, so a template may leave out the mount, the body mesh or the arrow parent.
 */
#include "client/view/CharacterView.h"

#include "client/view/EyeArea.h"
#include "client/view/HealthBar_InstanceCanvas.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_ENUM(DieType, {{"Default", DieType::Default}, {"Horseman1", DieType::Horseman1}});
GS_REGISTER_ENUM(UnitAttackType, {{"None", UnitAttackType::None},
                                  {"Remote", UnitAttackType::Remote},
                                  {"Melee", UnitAttackType::Melee}});
GS_REGISTER_ENUM(CharacterAiType,
                 {{"Attacking", CharacterAiType::Attacking}, {"Bard", CharacterAiType::Bard}});
GS_REGISTER_COMPONENT(CharacterView);

void CharacterView::SetBool(int id, bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool(id, value);
    if (engine::Animator* a = animalAnimator.get()) a->SetBool(id, value);
}

void CharacterView::SetTrigger(int id) {
    if (engine::Animator* a = animator.get()) a->SetTrigger(id);
    if (engine::Animator* a = animalAnimator.get()) a->SetTrigger(id);
}

void CharacterView::SetLayer(int layer) {
    gameObject().SetLayer(layer);
}

// Assigns the shared asset itself, not a copy, so units with the same material keep sharing it.
void CharacterView::SetBodyMaterial(const engine::AssetRef<engine::Material>& material) {
    if (engine::MeshRenderer* body = bodyMeshRenderer.get()) body->SetSharedMaterial(material);
    for (const auto& ref : teamRenderers)
        if (engine::MeshRenderer* r = ref.get()) r->SetSharedMaterial(material);
}

// Without a deadMaterial the body keeps its current material, yet the extra pairs are still
// applied. They come last, after the body material is in place.
void CharacterView::SetDeadMaterial() {
    if (deadMaterial) SetBodyMaterial(deadMaterial);
    deadMaterialSetter.Apply();
}

void CharacterView::RefreshPoses() const {
    if (engine::Animator* a = animalAnimator.get()) a->RefreshPose();
    if (engine::Animator* a = animator.get()) a->RefreshPose();
}

engine::Transform& CharacterView::GetArrowParent() const {
    RefreshPoses();  // an arrow keeps where it hit relative to the bone
    engine::Animator* a = animator.get();
    // A humanoid that has no hips bone falls through to arrowParent like any other unit.
    if (a != nullptr && a->isHuman())
        if (engine::Transform* hips = a->GetBoneTransform(engine::HumanBodyBones::Hips)) return *hips;
    if (engine::Transform* parent = arrowParent.get()) return *parent;
    return a != nullptr ? a->transform() : transform();
}

}  // namespace Client

/*
 * Turns each pending load command into pooled scene objects at the slingshot's rubber point. Run
 * resolves the command's queue id to a launch-list entry and hands over to the loader for that
 * entry's type. The loaders leave their results in the Slingshot component: one transform per item
 * appended to projectlineTransforms, and a rabberOffset for the per-frame pouch update to apply.
 * Nothing here empties that list, so a load adds to whatever it already holds.
 */
#include "client/systems/SlingshotCreateProjectineSystem.h"

#include <string>

#include "client/config/PlayerExperienceConfig.h"
#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"
#include "client/view/ProjectileStoneView.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

namespace Client {

namespace {

constexpr const char* kWhat = "SlingshotCreateProjectineSystem";

}  // namespace

void SlingshotCreateProjectineSystem::Run() {
    for (auto e : *_filter) {
        Slingshot& slingshot = _filter->Get1(e);
        const int queueId = _filter->Get2(e).queueId;
        SlingshotView* view = slingshot.view.get();
        // The loaders dereference the view and its rubber point without checking, so this test
        // must stay ahead of them.
        if (view == nullptr || view->rabberPoint.get() == nullptr) {
            engine::Log::Error("the slingshot has no view or no rubber point; nothing is loaded", kWhat);
            continue;
        }
        const PlayerExperienceConfig* experience = _config->playerExperience.get();
        const int listSize = experience != nullptr ? static_cast<int>(experience->lockItems.size()) : 0;
        const PlayerLockItemConfig* entry = experience != nullptr ? experience->ItemAt(queueId) : nullptr;
        if (entry == nullptr) {
            engine::Log::Error("launch-list entry " + std::to_string(queueId) +
                                   " does not exist (lockItems " + std::to_string(listSize) +
                                   "); nothing is loaded",
                               kWhat);
            continue;
        }
        // Level 0 loads one item, level 3 loads four.
        const int count = _upgradeSaves->unitsLevel + 1;
        // Stored before the loader validates its prefab, so a loader that returns early still
        // leaves the new type here, with no items added.
        slingshot.queueType = entry->type;
        switch (entry->type) {
            case PlayerLockItemConfig::Type::Unit:
                CreateCharacter(slingshot, entry->characterPrefab, count);
                break;
            case PlayerLockItemConfig::Type::Arrow:
                CreateArrow(slingshot, count);
                break;
            case PlayerLockItemConfig::Type::Stone:
                CreateStone(slingshot, count);
                break;
        }
        // The loaders report nothing back, so the effect also plays after an early return inside
        // one of them; only the two `continue` paths above skip it.
        if (engine::GameObject* fx =
                _sceneData != nullptr ? _sceneData->slingshotCreateProjectileFx.get() : nullptr) {
            fx->transform().SetPosition(view->rabberPoint->position());
            if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
        }
    }
}

void SlingshotCreateProjectineSystem::CreateCharacter(
    Slingshot& slingshot, const engine::AssetRef<engine::Template>& characterPrefab, int projectileCount) {
    SlingshotView& view = *slingshot.view;
    // The character itself does not go into the pouch: its template leads through CharacterView to
    // a separate ragdoll template, and that one is instantiated. Checking for the wrapper on the
    // template root is what lets the loop below use GetComponent's result without a null test.
    const engine::Template* character = characterPrefab.get();
    const CharacterView* templateView =
        character != nullptr ? character->root().GetComponent<CharacterView>() : nullptr;
    const engine::Template* body =
        templateView != nullptr ? templateView->characterRagdollPrefab.get() : nullptr;
    if (body == nullptr || body->root().GetComponent<CharacterRagdollWrapper>() == nullptr) {
        engine::Log::Error("the unit item has no character template with a ragdoll body (" +
                               characterPrefab.path() + "); nothing is loaded",
                           kWhat);
        return;
    }
    // Written only after the templates have passed the checks, so a rejected item leaves the
    // previous prefab and offset in place.
    slingshot.stretchedCharacterViewPrefab = characterPrefab;
    slingshot.rabberOffset = view.characterrRabberOffset;
    const engine::Vector3 position = view.rabberPoint->position();
    const engine::Quaternion rotation = GameExtension::GetRotationIgnoreY(view.transform().forward());
    for (int i = 0; i < projectileCount; ++i) {
        engine::GameObject* object = _poolService->ragdollPool.Instantiate(*body);
        object->transform().SetPositionAndRotation(position, rotation);
        CharacterRagdollWrapper* wrapper = object->GetComponent<CharacterRagdollWrapper>();
        wrapper->SetSlingshotState();
        if (const engine::Material* material = _config->playerTeamMaterial.get())
            wrapper->SetBodyMaterial(*material);
        // Each body adds one entry to both lists, which keeps them in step; arrows and stones fill
        // only projectlineTransforms.
        slingshot.characters.emplace_back(wrapper);
        slingshot.projectlineTransforms.emplace_back(&object->transform());
    }
}

void SlingshotCreateProjectineSystem::CreateArrow(Slingshot& slingshot, int projectileCount) {
    const engine::Template* prefab = slingshot.view->arrowConfig.prefab.get();
    if (prefab == nullptr) {
        engine::Log::Error("SlingshotView.arrowConfig has no prefab; nothing is loaded", kWhat);
        return;
    }
    // The offset is only recorded here. The arrows start at the rubber point itself, and the pouch
    // update then holds them at (0, 0, 0.5) in the rubber's axes.
    slingshot.rabberOffset = engine::Vector3(0, 0, kPouchDepth);
    const engine::Transform& rubber = *slingshot.view->rabberPoint;
    for (int i = 0; i < projectileCount; ++i) {
        engine::GameObject* object = _poolService->projectile.Instantiate(*prefab);
        object->transform().SetPositionAndRotation(rubber.position(), rubber.rotation());
        slingshot.projectlineTransforms.emplace_back(&object->transform());
    }
}

void SlingshotCreateProjectineSystem::CreateStone(Slingshot& slingshot, int projectileCount) {
    const engine::Template* prefab = slingshot.view->stoneConfig.prefab.get();
    if (prefab == nullptr || prefab->root().GetComponentInChildren<ProjectileStoneView>(true) == nullptr) {
        engine::Log::Error(
            "SlingshotView.stoneConfig has no prefab with a stone behaviour; nothing is loaded", kWhat);
        return;
    }
    slingshot.rabberOffset = engine::Vector3(0, 0, kPouchDepth);
    const engine::Transform& rubber = *slingshot.view->rabberPoint;
    for (int i = 0; i < projectileCount; ++i) {
        engine::GameObject* object = _poolService->projectile.Instantiate(*prefab);
        object->transform().SetPositionAndRotation(rubber.position(), rubber.rotation());
        ProjectileStoneView* stone = object->GetComponentInChildren<ProjectileStoneView>(true);
        // Kinematic while loaded: stones stacked in the pouch would otherwise touch each other and
        // arm themselves before they leave.
        if (engine::Rigidbody* body = stone->rigidbody.get()) body->SetIsKinematic(true);
        // The recorded transform belongs to the object that carries the stone behaviour, which may
        // be a child of the pooled root. Code that moves the load through this list therefore
        // moves that object, not the root.
        slingshot.projectlineTransforms.emplace_back(&stone->transform());
    }
}

}  // namespace Client

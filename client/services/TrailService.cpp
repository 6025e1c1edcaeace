/*
 * Takes a pooled trail, gives it a known scale and place under its new parent, and wipes its
 * points last, so a reused object shows nothing of its previous flight.
 */
#include "client/services/TrailService.h"

#include "client/services/TrailView.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace Client {

GS_REGISTER_COMPONENT(TrailView);

engine::GameObject* TrailService::Instantiate(const engine::Template& prefab, engine::Transform* parent,
                                              const engine::Vector3& localPosition) {
    engine::GameObject* trail = _pool.Instantiate(prefab);
    engine::Transform& t = trail->transform();
    t.SetLocalScale({1, 1, 1});
    t.SetParent(parent);
    t.SetLocalPosition(localPosition);
    // Clearing follows the move into place. A template without a TrailView is still returned, just
    // without the clearing.
    if (auto* view = trail->GetComponent<TrailView>()) view->ResetForPool();
    return trail;
}

}  // namespace Client

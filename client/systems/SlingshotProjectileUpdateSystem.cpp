/*
 * Works out one pose per slingshot from its rubber point and writes it to each loaded transform
 * that still exists.
 */
#include "client/systems/SlingshotProjectileUpdateSystem.h"

namespace Client {

void SlingshotProjectileUpdateSystem::Run() {
    for (auto e : *_filter) {
        const Slingshot& slingshot = _filter->Get1(e);
        const SlingshotView* view = slingshot.view.get();
        const engine::Transform* rubber = view != nullptr ? view->rabberPoint.get() : nullptr;
        if (rubber == nullptr) continue;
        // The offset is turned into world axes before it is added, so it holds its place in the
        // pouch at any aim.
        const engine::Vector3 position =
            rubber->position() + rubber->TransformDirection(slingshot.rabberOffset);
        const engine::Quaternion rotation = rubber->rotation();
        for (const auto& item : slingshot.projectlineTransforms)
            if (engine::Transform* t = item.get()) t->SetPositionAndRotation(position, rotation);
    }
}

}  // namespace Client

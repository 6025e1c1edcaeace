/*
 * Shows a helper view after a delay and retires it on the first shot. Each helper is hidden on its
 * first frame, shown once its accumulated time exceeds kShowDelay, then hidden and its entity
 * destroyed.
 */
#include "client/systems/UiGameHelperSystem.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {
void SetShown(const engine::Ref<engine::GameObject>& view, bool shown) {
    if (engine::GameObject* object = view.get()) object->SetActive(shown);
}
}  // namespace

void UiGameHelperSystem::Run() {
    const bool shot = _shotFilter->Count() > 0;
    for (auto e : *_helperFilter) {
        UiGameHelper& helper = _helperFilter->Get1(e);
        if (helper.state == UiGameHelper::kNotStarted) {
            SetShown(helper.view, false);
            helper.state = UiGameHelper::kWaiting;
        }
        helper.time += engine::Time::DeltaTime();
        if (helper.time > kShowDelay && helper.state == UiGameHelper::kWaiting) {
            SetShown(helper.view, true);
            helper.state = UiGameHelper::kShown;
        }
        // Comes last so that a shot wins even in the frame the delay runs out.
        if (shot) {
            SetShown(helper.view, false);
            _world->DestroyEntity(e);
        }
    }
}

}  // namespace Client

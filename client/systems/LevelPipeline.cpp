#include "client/systems/LevelPipeline.h"

#include <functional>

#include "client/components/BattleEvents.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/systems/AiAttackSystem.h"
#include "client/systems/AiBardSystem.h"
#include "client/systems/AiSystem.h"
#include "client/systems/ArrowRemoveSystem.h"
#include "client/systems/ArrowSystem.h"
#include "client/systems/CameraControllSystem.h"
#include "client/systems/CharacterDamagePrepareSystem.h"
#include "client/systems/CharacterDeadRemoveSystem.h"
#include "client/systems/CharacterDestroySystem.h"
#include "client/systems/CharacterIncreaseDamageAbilitySystem.h"
#include "client/systems/CharacterIncreaseDamageBuffSystem.h"
#include "client/systems/CharacterOfSlingshotSystem.h"
#include "client/systems/CharacterTopFxSystem.h"
#include "client/systems/CoinCollectSystem.h"
#include "client/systems/CoinParticlesSystem.h"
#include "client/systems/DamageSystem.h"
#include "client/systems/DoorDestroySystem.h"
#include "client/systems/EyeArea2System.h"
#include "client/systems/GameSystem.h"
#include "client/systems/GdrpSystem.h"
#include "client/systems/HealthBarSystem.h"
#include "client/systems/LevelGroupLoadSystem.h"
#include "client/systems/ProjectileStoneSystem.h"
#include "client/systems/SlingshotControllASystem.h"
#include "client/systems/SlingshotControllBSystem.h"
#include "client/systems/SlingshotCreateProjectineSystem.h"
#include "client/systems/SlingshotProjectileUpdateSystem.h"
#include "client/systems/SlingshotReloadSystem.h"
#include "client/systems/SlingshotShotSystem.h"
#include "client/systems/UI_LevelGroupPopupSystem.h"
#include "client/systems/UiButtonSystem.h"
#include "client/systems/UiClickRouterSystem.h"
#include "client/systems/UiGameHelperSystem.h"
#include "client/systems/UiProgressBarSystem.h"
#include "client/systems/UiSlingshotCooldownSystem.h"
#include "client/systems/UiSlingshotQueuePopupSystem.h"
#include "client/systems/UiUpgradePopupSystem.h"
#include "client/systems/WavePointDeleteAllSystem.h"
#include "client/systems/WavePointSystem.h"

namespace Client {

// Rows are numbered as in the design table; a row's system joins here when it is written, and
// the removal steps already stand at their rows, so adding a system changes nothing else. A
// removal step belongs to the row it stands in (before or after the row's system), so a part of
// the pipeline taken by rows keeps the removals between its systems.
// A one-frame component lives from the moment it is added until the pipeline next reaches its
// removal step: an event added after its step is seen by the earlier systems of the next frame.
void AddLevelRows(engine::ecs::Systems& systems, const std::function<bool(int row)>& take) {
    const auto row = [&](int number, auto add) {
        if (take(number)) add();
    };
    row(1, [&] { systems.Add<GameSystem>(); });
    row(2, [&] { systems.Add<CameraControllSystem>(); });
    row(3, [&] { systems.Add<SlingshotControllASystem>(); });
    row(4, [&] { systems.Add<SlingshotControllBSystem>(); });
    row(5, [&] {
        systems.Add<SlingshotCreateProjectineSystem>()
            .OneFrame<SlingshotCreateProjectileCmd>()
            .OneFrame<SlingshotShotEvent>();
    });
    row(6, [&] { systems.Add<SlingshotShotSystem>().OneFrame<SlingshotShotCmd>(); });
    row(7, [&] { systems.Add<SlingshotProjectileUpdateSystem>().OneFrame<SlingshotReloadEvent>(); });
    row(8, [&] { systems.Add<SlingshotReloadSystem>(); });
    row(9, [&] { systems.Add<EyeArea2System>(); });
    row(10, [&] { systems.Add<AiSystem>(); });
    row(11, [&] { systems.Add<AiAttackSystem>(); });
    row(12, [&] { systems.Add<AiBardSystem>(); });
    row(13, [&] { systems.Add<CharacterOfSlingshotSystem>(); });
    row(14, [&] { systems.Add<CharacterIncreaseDamageAbilitySystem>(); });
    row(15, [&] { systems.Add<CharacterIncreaseDamageBuffSystem>(); });
    row(16, [&] { systems.Add<CharacterDamagePrepareSystem>().OneFrame<CharacterDamagePrepare>(); });
    row(17, [&] { systems.Add<CharacterTopFxSystem>(); });
    row(18, [&] { systems.Add<WavePointDeleteAllSystem>(); });
    row(19, [&] { systems.Add<WavePointSystem>().OneFrame<WavePointSkipTimerCmd>(); });
    row(20, [&] { systems.Add<ArrowSystem>(); });
    row(21, [&] { systems.Add<ArrowRemoveSystem>(); });
    row(22, [&] { systems.Add<ProjectileStoneSystem>().OneFrame<HealthZeroEvent>(); });
    row(23, [&] { systems.Add<DamageSystem>(); });
    row(24, [&] { systems.Add<HealthBarSystem>(); });
    row(25, [&] { systems.OneFrame<Damage>().OneFrame<EnemyAllDeadEvent>().Add<CharacterDestroySystem>(); });
    row(26, [&] { systems.Add<CharacterDeadRemoveSystem>(); });
    row(27, [&] { systems.OneFrame<DoorDestroyEvent>().Add<DoorDestroySystem>(); });
    row(28, [&] { systems.Add<UiButtonSystem>(); });
    row(29, [&] { systems.Add<UiUpgradePopupSystem>(); });
    row(30, [&] { systems.Add<UiProgressBarSystem>(); });
    row(31, [&] { systems.Add<UiSlingshotCooldownSystem>(); });
    row(32, [&] { systems.Add<UiSlingshotQueuePopupSystem>(); });
    row(33, [&] { systems.Add<UiClickRouterSystem>(); });
    row(34, [&] { systems.Add<UI_LevelGroupPopupSystem>(); });
    row(35, [&] { systems.Add<UiGameHelperSystem>(); });
    row(36, [&] { systems.Add<GdrpSystem>(); });
    row(37, [&] { systems.Add<CoinParticlesSystem>(); });
    row(38, [&] { systems.Add<CoinCollectSystem>(); });
    row(39, [&] { systems.Add<LevelGroupLoadSystem>().OneFrame<EyeAreaCollision>(); });
    // The UI event removals follow, appended when the canvas emitter is connected (InjectUi).
}

void AddLevelSystems(engine::ecs::Systems& systems) {
    AddLevelRows(systems, [](int) { return true; });
}

}  // namespace Client

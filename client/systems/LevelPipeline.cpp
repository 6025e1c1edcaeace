#include "client/systems/LevelPipeline.h"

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
#include "client/systems/SlingshotCreateProjectineSystem.h"
#include "client/systems/SlingshotControllASystem.h"
#include "client/systems/SlingshotControllBSystem.h"
#include "client/systems/SlingshotProjectileUpdateSystem.h"
#include "client/systems/SlingshotShotSystem.h"
#include "client/systems/SlingshotReloadSystem.h"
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
// the removal steps already stand at their rows, so adding a system changes nothing else.
// A one-frame component lives from the moment it is added until the pipeline next reaches its
// removal step: an event added after its step is seen by the earlier systems of the next frame.
void AddLevelSystems(engine::ecs::Systems& systems) {
    //  1 GameSystem
    systems.Add<GameSystem>();
    //  2 CameraControllSystem
    systems.Add<CameraControllSystem>();
    //  3 SlingshotControllASystem
    systems.Add<SlingshotControllASystem>();
    //  4 SlingshotControllBSystem
    systems.Add<SlingshotControllBSystem>();
    //  5 SlingshotCreateProjectineSystem
    systems.Add<SlingshotCreateProjectineSystem>();
    systems.OneFrame<SlingshotCreateProjectileCmd>().OneFrame<SlingshotShotEvent>();
    //  6 SlingshotShotSystem
    systems.Add<SlingshotShotSystem>();
    systems.OneFrame<SlingshotShotCmd>();
    //  7 SlingshotProjectileUpdateSystem
    systems.Add<SlingshotProjectileUpdateSystem>();
    systems.OneFrame<SlingshotReloadEvent>();
    //  8 SlingshotReloadSystem
    systems.Add<SlingshotReloadSystem>();
    //  9 EyeArea2System
    systems.Add<EyeArea2System>();
    // 10 AiSystem
    systems.Add<AiSystem>();
    // 11 AiAttackSystem
    systems.Add<AiAttackSystem>();
    // 12 AiBardSystem
    systems.Add<AiBardSystem>();
    // 13 CharacterOfSlingshotSystem
    systems.Add<CharacterOfSlingshotSystem>();
    // 14 CharacterIncreaseDamageAbilitySystem
    systems.Add<CharacterIncreaseDamageAbilitySystem>();
    // 15 CharacterIncreaseDamageBuffSystem
    systems.Add<CharacterIncreaseDamageBuffSystem>();
    // 16 CharacterDamagePrepareSystem
    systems.Add<CharacterDamagePrepareSystem>();
    systems.OneFrame<CharacterDamagePrepare>();
    // 17 CharacterTopFxSystem
    systems.Add<CharacterTopFxSystem>();
    // 18 WavePointDeleteAllSystem
    systems.Add<WavePointDeleteAllSystem>();
    // 19 WavePointSystem
    systems.Add<WavePointSystem>();
    systems.OneFrame<WavePointSkipTimerCmd>();
    // 20 ArrowSystem
    systems.Add<ArrowSystem>();
    // 21 ArrowRemoveSystem
    systems.Add<ArrowRemoveSystem>();
    // 22 ProjectileStoneSystem
    systems.Add<ProjectileStoneSystem>();
    systems.OneFrame<HealthZeroEvent>();
    // 23 DamageSystem
    systems.Add<DamageSystem>();
    // 24 HealthBarSystem
    systems.Add<HealthBarSystem>();
    systems.OneFrame<Damage>().OneFrame<EnemyAllDeadEvent>();
    // 25 CharacterDestroySystem
    systems.Add<CharacterDestroySystem>();
    // 26 CharacterDeadRemoveSystem
    systems.Add<CharacterDeadRemoveSystem>();
    systems.OneFrame<DoorDestroyEvent>();
    // 27 DoorDestroySystem
    systems.Add<DoorDestroySystem>();
    // 28 UiButtonSystem
    systems.Add<UiButtonSystem>();
    // 29 UiUpgradePopupSystem
    systems.Add<UiUpgradePopupSystem>();
    // 30 UiProgressBarSystem
    systems.Add<UiProgressBarSystem>();
    // 31 UiSlingshotCooldownSystem
    systems.Add<UiSlingshotCooldownSystem>();
    // 32 UiSlingshotQueuePopupSystem
    systems.Add<UiSlingshotQueuePopupSystem>();
    // 33 UiClickRouterSystem
    systems.Add<UiClickRouterSystem>();
    // 34 UI_LevelGroupPopupSystem
    systems.Add<UI_LevelGroupPopupSystem>();
    // 35 UiGameHelperSystem
    systems.Add<UiGameHelperSystem>();
    // 36 GdrpSystem
    systems.Add<GdrpSystem>();
    // 37 CoinParticlesSystem
    systems.Add<CoinParticlesSystem>();
    // 38 CoinCollectSystem
    systems.Add<CoinCollectSystem>();
    // 39 LevelGroupLoadSystem
    systems.Add<LevelGroupLoadSystem>();
    systems.OneFrame<EyeAreaCollision>();
    // The UI event removals follow, appended when the canvas emitter is connected (InjectUi).
}

}  // namespace Client

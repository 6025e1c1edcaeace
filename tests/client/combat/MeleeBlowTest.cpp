// The game's melee template end to end: its attack clip's blow marker reaches the attack behaviour
// through CharacterAnim and the enemy loses health, with target, ground AI and damage steps in
// pipeline order.
#include "client/systems/AiAttackSystem.h"
#include "client/systems/AiSystem.h"
#include "client/systems/CharacterDamagePrepareSystem.h"
#include "client/systems/DamageSystem.h"
#include "client/systems/EyeArea2System.h"
#include "tests/client/combat/CombatFixture.h"

namespace Client {
namespace {

class MeleeBlowTest : public gstest::CombatFixture {};

TEST_F(MeleeBlowTest, SoldierNextToAnEnemyStrikesOnItsAnimation) {
    BakeFloor();
    engine::GameObject* sceneObject = engine::GameObject::Create("SceneData");
    SceneData* sceneData = sceneObject->AddComponent<SceneData>();
    systems.Add<EyeArea2System>().Add<AiSystem>().Add<AiAttackSystem>().Add<CharacterDamagePrepareSystem>();
    systems.OneFrame<CharacterDamagePrepare>().Add<DamageSystem>().OneFrame<Damage>().Inject(*sceneData);
    InitSystems();
    auto soldier = Load("characters/game/MeleeSoldier.json");
    ASSERT_TRUE(soldier);
    const int self = Create(*soldier, {0, 0, 0}, 0);
    const int enemy = Create(*soldier, {0, 0, 0.8f}, 1);
    const int full = world.Get<Health>(enemy).cur;
    for (int frame = 0; frame < 600 && world.Get<Health>(enemy).cur == full; ++frame) {
        harness.Step();
        systems.Run();
    }
    EXPECT_LT(world.Get<Health>(enemy).cur, full);
    EXPECT_EQ(world.Get<Ai>(self).state, Ai::State::Attack);
}

}  // namespace
}  // namespace Client

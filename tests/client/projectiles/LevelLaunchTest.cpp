// A generated level with its whole pipeline: once the battle has started and the first reload is
// over, the slingshot holds the first launch item (a unit); a launch throws it as a ragdoll that
// lands on the arena and becomes a player fighter, and its body goes back to the ragdoll pool.
#include "client/components/ProjectileComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/services/PoolService.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using LevelLaunchTest = gstest::LevelFixture;  // the stand-up is animated: the installed game animates

TEST_F(LevelLaunchTest, ALaunchedUnitLandsOnTheArenaAndJoinsThePlayersTeam) {
    EnterScene();
    StartBattle();
    auto& slingshots = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<Slingshot>>>();
    ASSERT_EQ(slingshots.Count(), 1);
    const int sling = slingshots.Entity(0);
    for (int frame = 0; frame < 500 && world().Get<Slingshot>(sling).projectlineTransforms.empty(); ++frame)
        harness->Step();
    const Slingshot& s = world().Get<Slingshot>(sling);
    ASSERT_EQ(s.queueType, PlayerLockItemConfig::Type::Unit);
    ASSERT_EQ(s.characters.size(), 1u) << "units level 0 loads one";
    CharacterRagdollWrapper* body = s.characters[0].get();
    ASSERT_NE(body, nullptr);

    GameService& service = *startup->gameService();
    const size_t before = service.teamATransforms.size();
    world().Get<SlingshotShotCmd>(sling);
    harness->Step();
    EXPECT_TRUE(s.characters.empty());
    EXPECT_EQ(Count<CharacterOfSlingshot>(), 1);

    for (int frame = 0; frame < 600 && Count<CharacterOfSlingshot>() == 1; ++frame) harness->Step();
    EXPECT_EQ(Count<CharacterOfSlingshot>(), 0);
    ASSERT_EQ(service.teamATransforms.size(), before + 1) << "the body came to rest on the navigation mesh";
    EXPECT_FALSE(body->gameObject().activeInHierarchy()) << "the body went back to its pool";
    EXPECT_FALSE(harness->log().Contains("SlingshotCreateProjectineSystem"));
}

}  // namespace
}  // namespace Client

// The bard's aura on a shipped level, entered from the first scene: the real Bard template, its
// eye-area volume on the player's eye-area layer, the physics step's trigger reports, the aura
// systems and the top effects of the level pipeline.
#include <gtest/gtest.h>

#include "client/components/AiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/config/Idents.h"
#include "client/config/SceneData.h"
#include "client/systems/GameExtension.h"
#include "client/view/CharacterView.h"
#include "client/view/EnemyWavePoint.h"
#include "engine/core/Paths.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

// Plays the aura through the whole level pipeline: units are created from shipped templates, the
// harness steps the game, and the results are read from the buff and top-effect components. The
// level has to be entered before anything is spawned, since the world, service and config come
// from it. The layer test at the end needs no level and checks the collision file alone.
class BardAuraTest : public gstest::LevelFixture {
protected:
    int Spawn(const char* path, const engine::Vector3& at, int team) {
        const auto prefab = engine::Assets::Load<engine::Template>(path);
        EXPECT_NE(prefab, nullptr) << path;
        // Fatal assertions cannot be used in a function that returns a value, so a missing
        // template gives -1 and the caller's check of the three ids stops the test.
        if (!prefab) return -1;
        return GameExtension::CreateCharacter(world(), service(), *startup->config, *prefab, at,
                                              engine::math::Identity(), team);
    }
};

TEST_F(BardAuraTest, APlayerBardBuffsOnlyAlliesAndItsDeathEndsTheBuffsAndMarkers) {
    const auto bardTemplate = engine::Assets::Load<engine::Template>("characters/game/Bard.json");
    ASSERT_NE(bardTemplate, nullptr);
    const CharacterView* bardSettings = bardTemplate->root().GetComponent<CharacterView>();
    ASSERT_NE(bardSettings, nullptr);
    ASSERT_NE(bardSettings->bardFxForAlly.get(), nullptr)
        << "the bard names the marker shown above its allies";

    EnterFromFirstScene(0);
    const SceneData* data = startup->sceneData.get();
    ASSERT_FALSE(data->enemyWavePoints.empty());
    const engine::Vector3 at = data->enemyWavePoints.front()->transform().position();
    const int bard = Spawn("characters/game/Bard.json", at, Idents::Team::PlayerId);
    const int ally =
        Spawn("characters/game/MeleeSoldier.json", at + engine::Vector3(1.5f, 0, 0), Idents::Team::PlayerId);
    const int enemy =
        Spawn("characters/game/MeleeSoldier.json", at + engine::Vector3(-1.5f, 0, 0), Idents::Team::EnemyId);
    ASSERT_TRUE(bard >= 0 && ally >= 0 && enemy >= 0);
    // Packed while both are alive, so the later check is about these same two units.
    const engine::ecs::EntityHandle allyHandle = world().Pack(ally), enemyHandle = world().Pack(enemy);
    harness->Step(3);

    // This must be fatal: the Get below would add a missing buff and hide the failure.
    ASSERT_TRUE(world().Has<CharacterIncreaseDamageBuff>(ally)) << "an ally inside the aura is buffed";
    // The amount counts carriers, and one bard gives 1.
    EXPECT_EQ(world().Get<CharacterIncreaseDamageBuff>(ally).amount, 1);
    EXPECT_FALSE(world().Has<CharacterIncreaseDamageBuff>(enemy)) << "an enemy inside the aura is not";
    EXPECT_FALSE(world().Has<CharacterTopFx>(enemy));
    ASSERT_TRUE(world().Has<CharacterTopFx>(ally));
    // The pointer is kept past the bard's death to check that this same object gets hidden.
    engine::Transform* marker = world().Get<CharacterTopFx>(ally).transform.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->gameObject().activeInHierarchy());
    EXPECT_EQ(marker->gameObject().name(), bardSettings->bardFxForAlly->root().name());

    // Added to the record, not assigned, so damage already noted in it is kept.
    world().Get<Damage>(bard).amount += 1000;
    harness->Step(3);
    // Ally and enemy must outlive the bard; on a dead ally, a missing buff would prove nothing.
    ASSERT_TRUE(allyHandle.IsAlive() && enemyHandle.IsAlive());
    EXPECT_FALSE(world().Pack(bard).IsAlive());
    EXPECT_FALSE(world().Has<CharacterIncreaseDamageBuff>(ally)) << "the carrier's death ends its buffs";
    EXPECT_FALSE(world().Has<CharacterTopFx>(ally));
    EXPECT_FALSE(marker->gameObject().activeInHierarchy()) << "the marker went back to its pool";
}

TEST(BardAuraLayers, EachEyeAreaLayerSeesOnlyItsOwnTeam) {
    engine::physics::LayerMatrix m;
    std::string error;
    ASSERT_TRUE(m.LoadFromFile(engine::Paths::AssetsRoot() / "physics/layers.json", &error)) << error;
    // Written out by hand, so these must follow any change to the layers in the config.
    const int player = 10, enemy = 11;  // Config.selfLayer
    // Each team is checked for a hit and a miss, so swapped layers fail as surely as a layer that
    // collides with both.
    EXPECT_TRUE(m.Collides(GameService::GetEyeAreaLayerForTeam(0), player));
    EXPECT_FALSE(m.Collides(GameService::GetEyeAreaLayerForTeam(0), enemy));
    EXPECT_TRUE(m.Collides(GameService::GetEyeAreaLayerForTeam(1), enemy));
    EXPECT_FALSE(m.Collides(GameService::GetEyeAreaLayerForTeam(1), player));
}

}  // namespace
}  // namespace Client

// Launches on a shipped level entered from the first scene: a volley of several stones flies and
// bursts where it lands; a launched soldier becomes a fighter in the player's colour; and whatever
// was out of a pool when the level ends goes back to it, so nothing of one level is left in the
// next and restarts cost the same.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "client/components/CharacterComponents.h"
#include "client/components/ProjectileComponents.h"
#include "client/systems/SlingshotExtension.h"
#include "client/view/CharacterView.h"
#include "client/view/ProjectileStoneView.h"
#include "client/view/SlingshotView.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

class ShippedLaunchTest : public gstest::LevelFixture {
protected:
    Slingshot& sling() { return world().Get<Slingshot>(SlingshotEntity()); }
    const PlayerExperienceConfig* experience() { return startup->config->playerExperience.get(); }

    // Runs frames until the slingshot holds a load of `type`, launching any other load it gets.
    bool LoadUntil(PlayerLockItemConfig::Type type, int maxFrames = 3000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            Slingshot& s = sling();
            if (!s.projectlineTransforms.empty() &&
                SlingshotExtension::IsCharged(world(), SlingshotEntity())) {
                if (s.queueType == type) return true;
                Launch();
            }
            harness->Step();
        }
        return false;
    }
    void Launch() {
        SlingshotExtension::Launch(world(), SlingshotEntity(), sling(), *save().playerSaves, experience());
    }
};

TEST_F(ShippedLaunchTest, EveryStoneOfAVolleyFliesAndBurstsWhereItLands) {
    EnterFromFirstScene(0, [](SaveService& s) {
        s.playerSaves->openUnitsCount = 3;  // soldier, arrow volley, stone
        s.upgradeSaves->unitsLevel = 2;     // three of each load
    });
    StartBattle();
    ASSERT_TRUE(LoadUntil(PlayerLockItemConfig::Type::Stone));
    ASSERT_EQ(sling().projectlineTransforms.size(), 3u);
    const engine::Vector3 pouch = sling().view->rabberPoint->position();

    Launch();
    std::map<int, engine::Vector3> last;  // stone entity -> where it was last seen
    std::vector<engine::Vector3> bursts;
    for (int frame = 0; frame < 400; ++frame) {
        harness->Step();
        auto& stones = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<ProjectileStone>>>();
        std::map<int, engine::Vector3> now;
        for (int i = 0; i < stones.Count(); ++i)
            if (ProjectileStoneView* view = world().Get<ProjectileStone>(stones.Entity(i)).view.get())
                now[stones.Entity(i)] = view->transform().position();
        for (const auto& [entity, position] : last)
            if (!now.contains(entity)) bursts.push_back(position);
        last = now;
        if (frame > 5 && now.empty()) break;
    }
    ASSERT_EQ(bursts.size(), 3u) << "every stone bursts once";
    for (const engine::Vector3& at : bursts) {
        EXPECT_GT(glm::length(at - pouch), 4.0f) << "a stone burst at the slingshot";
        EXPECT_LT(at.y, 1.0f) << "a stone burst in the air";
    }
}

TEST_F(ShippedLaunchTest, ALaunchedSoldierFightsInThePlayersColour) {
    EnterFromFirstScene(0);
    StartBattle();
    ASSERT_TRUE(LoadUntil(PlayerLockItemConfig::Type::Unit));
    const size_t before = service().teamATransforms.size();
    Launch();
    for (int frame = 0; frame < 600 && service().teamATransforms.size() == before; ++frame) harness->Step();
    ASSERT_EQ(service().teamATransforms.size(), before + 1);
    const engine::Material* team = startup->config->playerTeamMaterial.get();
    ASSERT_NE(team, nullptr);
    auto* view = service().teamATransforms.back()->gameObject().GetComponent<CharacterView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->bodyMeshRenderer.get(), nullptr);
    EXPECT_EQ(view->bodyMeshRenderer->sharedMaterial.get(), team);
}

// Counts the pooled instances that are out of their holders, anywhere.
int OutOfPool() {
    int out = 0;
    for (PoolContainer* container : engine::FindObjectsOfType<PoolContainer>(true))
        out += container->createdCount() - container->idleCount();
    return out;
}

int PooledCreated() {
    int created = 0;
    for (PoolContainer* container : engine::FindObjectsOfType<PoolContainer>(true))
        created += container->createdCount();
    return created;
}

TEST_F(ShippedLaunchTest, NothingOutOfAPoolOutlivesTheLevelAndRestartsStayFlat) {
    EnterFromFirstScene(0, [](SaveService& s) {
        s.playerSaves->openUnitsCount = 3;
        s.upgradeSaves->unitsLevel = 1;
    });
    std::vector<int> created;
    for (int cycle = 0; cycle < 4; ++cycle) {
        if (cycle > 0) {
            startup = engine::FindObjectOfType<GameStartup>();
            canvas = engine::FindObjectOfType<CanvasView>(true);
            ASSERT_TRUE(startup != nullptr && startup->world() != nullptr);
            ASSERT_EQ(game().state, Game::State::Lobby);
        }
        StartBattle();
        // Launch every kind once, then end the battle with things loaded, flying and stuck.
        for (auto type : {PlayerLockItemConfig::Type::Unit, PlayerLockItemConfig::Type::Arrow,
                          PlayerLockItemConfig::Type::Stone}) {
            ASSERT_TRUE(LoadUntil(type));
            Launch();
            harness->Step(20);
        }
        ASSERT_TRUE(LoadUntil(PlayerLockItemConfig::Type::Unit));
        ASSERT_GT(OutOfPool(), 0);
        Post<DoorDestroyEvent>();
        harness->Step(2);
        ASSERT_EQ(game().state, Game::State::Fail);
        PostUi<engine::ecs::UiClickEvent>("fail.restart");
        for (int frame = 0; frame < 400 && SceneRequests("levels/Level01") < cycle + 2; ++frame)
            harness->Step();
        ASSERT_EQ(SceneRequests("levels/Level01"), cycle + 2);
        harness->Step(2);  // the scene is replaced after the frame that requested it
        EXPECT_EQ(OutOfPool(), 0) << "cycle " << cycle;
        for (PoolObject* instance : engine::FindObjectsOfType<PoolObject>(true))
            EXPECT_FALSE(instance->gameObject().activeInHierarchy()) << instance->gameObject().name();
        created.push_back(PooledCreated());
    }
    // Later cycles reuse what the first made (the loads differ by the random first queue step,
    // so allow one more load's worth, but never growth per cycle).
    EXPECT_LE(created.back(), created[1] + 6);
}

}  // namespace
}  // namespace Client

// The wave points authored in the level scenes: every level has at least one, each with waves of
// real enemy templates, and later levels bring at least as many enemies as earlier ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "client/config/SceneData.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/view/CharacterView.h"
#include "client/view/EnemyWavePoint.h"
#include "engine/app/TestHarness.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/SdkReset.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/GameProcess.h"
#include "tests/shared/TempDataDir.h"

namespace Client {
namespace {

// Loading whole scenes fills state that belongs to the process, so the game is reset before each
// level as well as after the test.
class WavePointScenesTest : public gstest::TempDataDirTest {
protected:
    void TearDown() override {
        // The reset comes before the base class's own clean-up, so the game is shut down before
        // the test's data directory is dealt with.
        Reset();
        TempDataDirTest::TearDown();
    }
    static void Reset() { gstest::ResetGameProcess(); }
};

// Adds up the units of all waves of a level and compares the sum with the level before. Equal sums
// pass, and level 1 is compared with 0.
TEST_F(WavePointScenesTest, EveryLevelHasWavesOfEnemiesGrowingWithTheLevel) {
    int previousEnemies = 0;
    for (int level = 1; level <= 18; ++level) {
        char scene[32];
        // The number is padded to two digits, so level 1 loads "levels/Level01".
        std::snprintf(scene, sizeof scene, "levels/Level%02d", level);
        SCOPED_TRACE(scene);
        Reset();
        // Declared inside the loop, so each level gets a new harness and the old one is gone
        // before the next Reset.
        engine::TestHarness harness(0.02);
        // The component types are registered before LoadScene, so that the scene's objects can be
        // built with them.
        engine::sdk::RegisterSdkComponents();
        RegisterAdsTypes();
        harness.AddModule(std::make_unique<engine::sdk::SdkModule>());
        ASSERT_TRUE(harness.LoadScene(scene));

        const SceneData* data = engine::FindObjectOfType<SceneData>(true);
        ASSERT_NE(data, nullptr);
        ASSERT_FALSE(data->enemyWavePoints.empty());
        int enemies = 0;
        for (const auto& ref : data->enemyWavePoints) {
            const EnemyWavePoint* point = ref.get();
            ASSERT_NE(point, nullptr);
            EXPECT_TRUE(point->isActive);
            ASSERT_FALSE(point->list.empty());
            for (const EnemyWavePoint::Item& wave : point->list) {
                // An assertion, because the next line goes through the template and would fail on
                // an empty one.
                ASSERT_TRUE(wave.prefab) << "a wave without a template";
                EXPECT_NE(wave.prefab->root().GetComponent<CharacterView>(), nullptr) << wave.prefab.path();
                EXPECT_GT(wave.delay, 0);
                EXPECT_GT(wave.count, 0);
                // Waves of 3 and 5 units add 8, whichever wave point of the level they belong to.
                enemies += wave.count;
            }
        }
        EXPECT_GE(enemies, previousEnemies);
        previousEnemies = enemies;
    }
}

}  // namespace
}  // namespace Client

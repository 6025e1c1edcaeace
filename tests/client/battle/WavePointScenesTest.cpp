// The wave points authored in the level scenes: every level has at least one, each with waves of
// real enemy templates, and later levels bring at least as many enemies as earlier ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "client/config/SceneData.h"
#include "client/view/CharacterView.h"
#include "client/view/EnemyWavePoint.h"
#include "engine/scene/GameObject.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using WavePointScenesTest = gstest::LevelFixture;

TEST_F(WavePointScenesTest, EveryLevelHasWavesOfEnemiesGrowingWithTheLevel) {
    int previousEnemies = 0;
    for (int level = 1; level <= 18; ++level) {
        char scene[32];
        std::snprintf(scene, sizeof scene, "levels/Level%02d", level);
        SCOPED_TRACE(scene);
        ResetProcess();
        StartGame();
        ASSERT_TRUE(harness->LoadScene(scene));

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
                ASSERT_TRUE(wave.prefab) << "a wave without a template";
                EXPECT_NE(wave.prefab->root().GetComponent<CharacterView>(), nullptr) << wave.prefab.path();
                EXPECT_GT(wave.delay, 0);
                EXPECT_GT(wave.count, 0);
                enemies += wave.count;
            }
        }
        EXPECT_GE(enemies, previousEnemies);
        previousEnemies = enemies;
    }
}

}  // namespace
}  // namespace Client

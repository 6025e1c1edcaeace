// Wave points: wave timing with the excess carried over, the skip command, the list repeating for
// extra rounds, the last wave removing the point, enemies per wave and where they stand.
#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "client/systems/WavePointSystem.h"
#include "engine/core/Random.h"
#include "tests/client/battle/BattleFixture.h"

namespace Client {
namespace {

class WavePointTest : public gstest::BattleFixture {
protected:
    std::shared_ptr<engine::Template> Enemy(int health) {
        return ViewTemplate([health](CharacterView& v) { v.health = health; });
    }
    // Health of each enemy in spawn order: the templates below are told apart by it.
    std::vector<int> SpawnedHealths() const {
        std::vector<int> out;
        for (const auto& t : game.teamBTransforms) out.push_back(t->GetComponent<CharacterView>()->health);
        return out;
    }
};

TEST_F(WavePointTest, WavesComeAfterTheirDelaysWithTheExcessCarriedToTheNext) {
    auto enemy = Enemy(10);
    AddPoint({Wave(5, enemy, 1), Wave(10, enemy, 1), Wave(10, enemy, 1)});
    // Quarter-second frames sum exactly, so a wave due at 5 s must wait for the frame after 5 s
    // (the comparison is strict), and losing the 0.25 s excess would push each later wave a frame.
    std::vector<float> spawnedAt;
    float now = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frame(0.25f);
        now += 0.25f;
        while (spawnedAt.size() < game.teamBTransforms.size()) spawnedAt.push_back(now);
    }
    EXPECT_EQ(spawnedAt, (std::vector<float>{5.25f, 15.25f, 25.25f}));
    EXPECT_EQ(CountOf<WavePoint>(), 0);  // the last wave removed the point
}

TEST_F(WavePointTest, ExtraRoundsRepeatTheListFromItsFirstWave) {
    auto a = Enemy(1), b = Enemy(2), c = Enemy(3);
    struct Case {
        int levelRound;
        bool increment;
        std::vector<int> spawned;
    };
    for (const Case& k : {Case{2, true, {1, 2, 3, 1, 2}}, Case{2, false, {1, 2, 3}}, Case{0, true, {1, 2, 3}},
                          Case{4, true, {1, 2, 3, 1, 2, 3, 1}}}) {
        SCOPED_TRACE(k.levelRound);
        game.teamBTransforms.clear();
        AddPoint({Wave(0.1f, a, 1, true), Wave(0.1f, b, 1, true), Wave(0.1f, c, 1, true)}, k.levelRound)
            .useIncrementWaveCountWithLevel = k.increment;
        for (int frame = 0; frame < 12; ++frame) Frame(0.25f);  // one wave a frame at most
        EXPECT_EQ(SpawnedHealths(), k.spawned);
        EXPECT_EQ(CountOf<WavePoint>(), 0);
    }
}

TEST_F(WavePointTest, SkipCommandBringsTheNextWaveOfEveryActivePointAtOnce) {
    auto enemy = Enemy(10);
    AddPoint({Wave(100, enemy, 1), Wave(1, enemy, 1), Wave(1, enemy, 1)});
    AddPoint({Wave(50, enemy, 2), Wave(1, enemy, 1)});
    AddPoint({Wave(1, enemy, 1)}).isActive = false;

    Frame(0.25f);
    EXPECT_TRUE(game.teamBTransforms.empty());
    Post<WavePointSkipTimerCmd>();
    Frame(0.25f);
    EXPECT_EQ(game.teamBTransforms.size(), 3u);  // 1 + 2; the inactive point waits
    EXPECT_EQ(CountOf<WavePointSkipTimerCmd>(), 0);

    // Both timers now hold 0.05 s: the 1 s waves come once 0.95 s more has passed, not before.
    for (auto e : world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<WavePoint>>>()) {
        const WavePoint& p = world.Get<WavePoint>(e);
        if (p.view->isActive) {
            EXPECT_NEAR(p.time, WavePointSystem::kSkipExtra, 1e-4f);
        }
    }
    Frame(0.9f);
    EXPECT_EQ(game.teamBTransforms.size(), 3u);
    Frame(0.1f);
    EXPECT_EQ(game.teamBTransforms.size(), 5u);
    EXPECT_EQ(CountOf<WavePoint>(), 2);  // the first point's last wave and the inactive point remain
}

TEST_F(WavePointTest, EnemiesPerWaveFollowTheAuthoredCountOrTheSharedRule) {
    auto enemy = Enemy(10);
    using Method = GetWaveUnitsCountConfig::Method;
    struct Case {
        const char* name;
        bool increment, ignoreOverride;
        int unitsLevel;
        Method method;
        int minuend, min, max;
    };
    const Case cases[] = {
        {"rule A adds the units level", true, false, 2, Method::A_StartCount_PlayerUnitsLevel, 0, 5, 5},
        {"rule A less the minuend", true, false, 4, Method::A_StartCount_PlayerUnitsLevel, 3, 4, 4},
        {"ignoreOverrideCount", true, true, 5, Method::A_StartCount_PlayerUnitsLevel, 0, 3, 3},
        {"point without the rule", false, false, 5, Method::A_StartCount_PlayerUnitsLevel, 0, 3, 3},
        {"rule B: units level plus 0..4", true, false, 3, Method::B_PlayerUnitsLevel_Random, 0, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrades.unitsLevel = c.unitsLevel;
        shared.getWaveUnitsCountConfig.method = c.method;
        shared.getWaveUnitsCountConfig.methodAConfig.unitsLevelMinuend = c.minuend;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            engine::Random::Seed(seed);
            game.teamBTransforms.clear();
            AddPoint({Wave(0, enemy, 3, c.ignoreOverride)}).useIncrementWaveCountWithLevel = c.increment;
            Frame(0.1f);
            const int n = static_cast<int>(game.teamBTransforms.size());
            EXPECT_GE(n, c.min);
            EXPECT_LE(n, c.max);
        }
    }
}

TEST_F(WavePointTest, EnemiesOfAWaveStandOnThePointsRightAxisFacingItsWay) {
    auto enemy = Enemy(10);
    const engine::Vector3 origin(4, 0, 12);
    const engine::Quaternion turned = glm::angleAxis(glm::radians(90.0f), engine::Vector3(0, 1, 0));
    EnemyWavePoint& point = AddPoint({Wave(0, enemy, 12, true)}, 0, origin, turned);
    const engine::Vector3 right = point.transform().right();
    Frame(0.1f);
    ASSERT_EQ(game.teamBTransforms.size(), 12u);
    for (const auto& t : game.teamBTransforms) {
        const engine::Vector3 offset = t->position() - origin;
        const float along = glm::dot(offset, right);
        EXPECT_LE(std::abs(along), 1.0f + 1e-5f);
        EXPECT_NEAR(glm::length(offset - right * along), 0.0f, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(t->rotation(), turned)), 1.0f, 1e-5f);
        EXPECT_EQ(t->GetComponent<CharacterView>()->ecsEntity.IsAlive(), true);
    }
    EXPECT_EQ(
        world.Get<Character>(game.teamBTransforms[0]->GetComponent<CharacterView>()->ecsEntity.Id()).teamId,
        1);
}

TEST_F(WavePointTest, DeleteAllRemovesEveryPointAndNothingSpawnsAfter) {
    auto enemy = Enemy(10);
    AddPoint({Wave(1, enemy, 1), Wave(1, enemy, 1)});
    AddPoint({Wave(1, enemy, 1)}).isActive = false;
    Post<WavePointDeleteAllCmd>();
    Post<WavePointSkipTimerCmd>();
    Frame(0.25f);
    EXPECT_EQ(CountOf<WavePoint>(), 0);
    EXPECT_TRUE(game.teamBTransforms.empty());
    AddPoint({Wave(0, enemy, 1)});  // the command stays: a point made later goes too
    Frame(0.25f);
    EXPECT_EQ(CountOf<WavePoint>(), 0);
    EXPECT_TRUE(game.teamBTransforms.empty());
}

TEST_F(WavePointTest, PointWithoutWavesIsReportedAndRemoved) {
    EnemyWavePoint& point = AddPoint({});
    point.gameObject().SetName("GatePoint");
    Frame(0.25f);
    EXPECT_EQ(CountOf<WavePoint>(), 0);
    const auto& lines = harness.log().Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error && l.context == "GatePoint" &&
               l.text.find("wave list is empty") != std::string::npos;
    }));
}

}  // namespace
}  // namespace Client

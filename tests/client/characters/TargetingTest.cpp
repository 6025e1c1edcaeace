// Target choice: the list scan with its early stop, ties and the ignored entry; and EyeArea2System
// keeping, dropping and re-choosing targets, door-only units and the team id helpers.
#include <vector>

#include "client/systems/EyeArea2System.h"
#include "engine/ecs/Ecs.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

class TargetingTest : public gstest::CharactersFixture {
protected:
    std::vector<engine::Ref<engine::Transform>> Points(const std::vector<float>& xs) {
        std::vector<engine::Ref<engine::Transform>> out;
        for (float x : xs) {
            engine::GameObject* go = engine::GameObject::Create("Point");
            go->transform().SetPosition({x, 0, 0});
            out.emplace_back(&go->transform());
        }
        return out;
    }
};

TEST_F(TargetingTest, GetMeleeTransformTakesFirstInsideRadiusElseNearestEarlierOnTies) {
    struct Case {
        std::vector<float> distances;
        int ignore;  // index of the entry passed as ignoreTransform, -1 for none
        int expected;
    };
    const Case cases[] = {
        {{5, 6, 0.5f}, -1, 2},  // the only one inside the radius
        {{0.5f, 0.2f}, -1, 0},  // first inside the radius wins over a closer later one
        {{3, 3}, -1, 0},        // equal distances outside the radius: the earlier
        {{4, 2, 7}, -1, 1},     // no one inside: the nearest
        {{0.1f, 2, 3}, 0, 1},   // the ignored entry is never chosen, even when nearest
        {{0.1f}, 0, -1},        // only the ignored entry
        {{}, -1, -1},           // empty list
        {{1000}, -1, 0},        // no range limit
    };
    for (const Case& c : cases) {
        auto list = Points(c.distances);
        const engine::Transform* ignore = c.ignore >= 0 ? list[static_cast<size_t>(c.ignore)].get() : nullptr;
        EXPECT_EQ(GameExtension::GetMeleeTransform(list, {0, 0, 0}, ignore, 1.0f), c.expected)
            << "case with " << c.distances.size() << " candidates, expected " << c.expected;
    }
}

TEST_F(TargetingTest, TeamHelpersAnswerOnlyForTheTwoTeams) {
    struct Case {
        int team, enemy, eyeLayer;
    };
    for (const Case c : {Case{0, 1, 14}, Case{1, 0, 15}, Case{2, -1, -1}, Case{-1, -1, -1}}) {
        EXPECT_EQ(GameExtension::GetEnemyTeamId(c.team), c.enemy) << c.team;
        EXPECT_EQ(GameService::GetEyeAreaLayerForTeam(c.team), c.eyeLayer) << c.team;
        EXPECT_EQ(game.GetCharacterTransforms(c.team) == nullptr, c.enemy < 0) << c.team;
    }
}

TEST_F(TargetingTest, DirectionHelpersTurnTheOffsetBeforeTheForwardAndFlattenLooks) {
    // Pitched up by 30 degrees, then turned to face +X: up and to the right, not straight right.
    const engine::Vector3 d =
        GameExtension::GetRandomDirectionOfForward(engine::math::Euler({0, 90, 0}), {-30, 0});
    EXPECT_NEAR(d.x, 0.866f, 1e-3f);
    EXPECT_NEAR(d.y, 0.5f, 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);

    struct Case {
        engine::Vector3 dir, facing;
    };
    for (const Case c :
         {Case{{3, 5, 0}, {1, 0, 0}}, Case{{0, -2, -4}, {0, 0, -1}}, Case{{0, 1, 0}, {0, 0, 1}}}) {
        const engine::Vector3 f = GameExtension::GetRotationIgnoreY(c.dir) * engine::math::kForward;
        EXPECT_NEAR(glm::distance(f, c.facing), 0.0f, 1e-4f) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
    }
}

class EyeArea2SystemTest : public gstest::CharactersFixture {
protected:
    std::shared_ptr<engine::Template> unit =
        ViewTemplate([](CharacterView& v) { v.meeleAttackDistance = 1; });
    std::shared_ptr<engine::Template> doorOnly =
        ViewTemplate([](CharacterView& v) { v.attackOnlyDoor = true; });
    engine::ecs::Systems systems{world};

    void SetUp() override {
        systems.Add<EyeArea2System>().Inject(game);
        systems.Init();
    }
    // What the death step does: leave the team list, destroy the entity.
    void Kill(int e) {
        auto& list = *game.GetCharacterTransforms(world.Get<Character>(e).teamId);
        std::erase(list, engine::Ref<engine::Transform>(&world.Get<Character>(e).view->transform()));
        world.DestroyEntity(e);
    }
    engine::Transform& Root(int e) { return world.Get<Character>(e).view->transform(); }
};

TEST_F(EyeArea2SystemTest, KeepsLivingTargetAndRechoosesInTheSamePassWhenItDies) {
    const int self = Create(*unit, {0, 0, 0}, 0);
    const int far = Create(*unit, {5, 0, 0}, 1);
    const int near = Create(*unit, {3, 0, 0}, 1);
    systems.Run();
    const EyeArea2& eye = world.Get<EyeArea2>(self);
    ASSERT_TRUE(eye.isTargetFound);
    EXPECT_EQ(eye.targetEntity, world.Pack(near));
    EXPECT_FLOAT_EQ(eye.targetDistance, 3);
    EXPECT_EQ(world.Get<EyeArea2>(near).targetEntity, world.Pack(self));  // enemies look at the other list

    const int closer = Create(*unit, {0.5f, 0, 0}, 1);
    Root(near).SetPosition({2, 0, 0});
    systems.Run();
    EXPECT_EQ(eye.targetEntity, world.Pack(near));  // held target kept; distance refreshed
    EXPECT_FLOAT_EQ(eye.targetDistance, 2);

    Kill(near);
    systems.Run();
    EXPECT_EQ(eye.targetEntity, world.Pack(closer));
    EXPECT_FLOAT_EQ(eye.targetDistance, 0.5f);

    Kill(closer);
    Kill(far);
    systems.Run();
    EXPECT_FALSE(eye.isTargetFound);
    EXPECT_EQ(eye.targetDistance, 0);
}

TEST_F(EyeArea2SystemTest, DoorOnlyUnitTakesTheLivingDoorAndMeasuresFromTheNextPass) {
    const int self = Create(*doorOnly, {0, 0, 0}, 1);
    Create(*unit, {1, 0, 0}, 0);  // a player unit next to it is never taken
    const EyeArea2& eye = world.Get<EyeArea2>(self);
    systems.Run();
    EXPECT_FALSE(eye.isTargetFound);  // no door yet

    engine::GameObject* door = engine::GameObject::Create("Door");
    door->transform().SetPosition({0, 0, 6});
    const int doorEntity = world.NewEntity();
    world.Get<Health>(doorEntity).cur = 100;
    game.doorTarget = CharacterTarget{world.Pack(doorEntity), &door->transform()};
    systems.Run();
    ASSERT_TRUE(eye.isTargetFound);
    EXPECT_EQ(eye.targetEntity, world.Pack(doorEntity));
    EXPECT_EQ(eye.target.get(), &door->transform());
    EXPECT_EQ(eye.targetDistance, 0);
    systems.Run();
    EXPECT_FLOAT_EQ(eye.targetDistance, 6);

    world.DestroyEntity(doorEntity);
    systems.Run();
    EXPECT_FALSE(eye.isTargetFound);
    EXPECT_EQ(eye.targetDistance, 0);
}

}  // namespace
}  // namespace Client

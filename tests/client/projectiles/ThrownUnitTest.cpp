// Thrown units: flight, rest, stand-up and the fighter that replaces the body (player team, its
// material, health and damage upgrades, the body's root placement), a push restarting the rest
// wait, and the bodies that are lost (off the navigation mesh, never settling). Bodies and trails
// always go back to their pools.
#include "client/systems/CharacterOfSlingshotSystem.h"
#include "tests/client/projectiles/ProjectilesFixture.h"

namespace Client {
namespace {

constexpr float kDt = 0.125f;  // exact in binary, so stage times compare exactly

class ThrownUnitTest : public gstest::ProjectilesFixture {
protected:
    CharacterOfSlingshotSystem* landing = nullptr;
    std::shared_ptr<engine::Material> team = std::make_shared<engine::Material>();
    std::shared_ptr<engine::Template> unit = UnitTemplate([](CharacterView& v) {
        v.health = 100;
        v.damage = 8;
        v.bodyMeshRenderer = v.gameObject().AddComponent<engine::MeshRenderer>();
    });

    void SetUp() override {
        BakeFloor();
        config.playerTeamMaterial = engine::AssetRef<engine::Material>("team", team);
        config.upgrade.hp.multiplier = 10;
        config.upgrade.damage.multipler = 2;
        upgrades.hpLevel = 3;
        upgrades.damageLevel = 2;
        landing = &AddSystem<CharacterOfSlingshotSystem>();
        InitAll();
    }
    CharacterRagdollWrapper* Throw(engine::Vector3 at, float yaw = 0) {
        engine::GameObject* body = pools.ragdollPool.Instantiate(*bodyTemplate);
        body->transform().SetPositionAndRotation(at, engine::math::Euler(engine::Vector3(0, yaw, 0)));
        auto* wrapper = body->GetComponent<CharacterRagdollWrapper>();
        world.Get<CharacterOfSlingshot>(world.NewEntity())
            .Init(wrapper, engine::AssetRef<engine::Template>("unit", unit));
        return wrapper;
    }
    // Frames until the launched unit's entity ends (at most 12 s); -1 if it never does.
    int FramesUntilDone(const std::function<void(int frame)>& beforeFrame = {}) {
        for (int frame = 1; frame <= 96; ++frame) {
            if (beforeFrame) beforeFrame(frame);
            landing->Tick(kDt);
            if (world.GetPool<CharacterOfSlingshot>().Count() == 0) return frame;
        }
        return -1;
    }
};

TEST_F(ThrownUnitTest, ALandedUnitLiesStandsUpAndBecomesAnUpgradedPlayerFighter) {
    CharacterRagdollWrapper* body = Throw({2, 0, 3}, 90);
    // Flight ends after 1 s (frame 9), rest must last over 0.8 s (7 frames), stand-up over 1.5 s
    // (13 frames): 29 frames = 3.625 s.
    EXPECT_EQ(FramesUntilDone(), 29);
    ASSERT_EQ(game.teamATransforms.size(), 1u);
    const int fighter = world.GetPool<Character>().EntityAt(0);
    const Character& c = world.Get<Character>(fighter);
    EXPECT_EQ(c.teamId, 0);
    EXPECT_EQ(c.damage, 8 + 4);
    EXPECT_EQ(world.Get<Health>(fighter).max, 130);
    EXPECT_EQ(world.Get<Health>(fighter).cur, 130);
    EXPECT_EQ(c.view->bodyMeshRenderer->sharedMaterial.get(), team.get());
    // Where the body lies (its agent then stands it on the mesh surface).
    EXPECT_FLOAT_EQ(c.view->transform().position().x, 2.0f);
    EXPECT_FLOAT_EQ(c.view->transform().position().z, 3.0f);
    EXPECT_NEAR(c.view->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(Pooled(body->gameObject()));
    EXPECT_EQ(world.GetPool<CharacterOfSlingshot>().Count(), 0);
}

TEST_F(ThrownUnitTest, APushRestartsTheRestWaitAndUnsettledOrStrandedBodiesAreLost) {
    struct Case {
        const char* name;
        engine::Vector3 at;
        int pushFrom, pushTo;  // frames during which the body moves at 0.1 m/s (exactly the bound)
        int frames;            // frames until the entity ends
        bool fighter;
    };
    const Case cases[] = {
        {"pushed after 0.5 s of rest", {0, 0, 0}, 14, 14, 34, true},  // rest restarts at frame 15
        {"off the navigation mesh", {45, 0, 0}, 0, 0, 29, false},
        {"never settles", {0, 0, 0}, 1, 96, 81, false},  // lifetime > 10 s at frame 81
        {"still standing up at 10 s", {0, 0, 0}, 1, 73, 81, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        game.teamATransforms.clear();
        CharacterRagdollWrapper* body = Throw(k.at);
        engine::Rigidbody& rb = *body->checkVelocityBody;
        const int frames = FramesUntilDone([&](int frame) {
            rb.SetVelocity(frame >= k.pushFrom && frame <= k.pushTo ? engine::Vector3(0.1f, 0, 0)
                                                                    : engine::Vector3(0.0f));
        });
        EXPECT_EQ(frames, k.frames);
        EXPECT_EQ(game.teamATransforms.size(), k.fighter ? 1u : 0u);
        EXPECT_TRUE(Pooled(body->gameObject()));
    }
}

TEST_F(ThrownUnitTest, ALandedBodyWhoseLimbsBarelyMoveIsPutToSleep) {
    const struct {
        float limbSpeed;
        bool asleep;
    } cases[] = {{0.0f, true}, {0.25f, true}, {0.5f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.limbSpeed);
        CharacterRagdollWrapper* body = Throw({0, 0, 0});
        engine::GameObject* limb = engine::GameObject::Create("Limb");
        limb->transform().SetParent(&body->transform(), false);
        engine::Rigidbody* limbBody = limb->AddComponent<engine::Rigidbody>();
        limbBody->SetUseGravity(false);
        body->checkVelocityBody->SetVelocity(engine::Vector3(0.0f));
        limbBody->SetVelocity({k.limbSpeed, 0, 0});
        for (int frame = 0; frame < 10; ++frame) landing->Tick(kDt);  // the flight ends at frame 9
        EXPECT_EQ(body->checkVelocityBody->IsSleeping(), k.asleep);
        EXPECT_EQ(limbBody->IsSleeping(), k.asleep);
        engine::DestroyImmediate(limb);
        FramesUntilDone();
    }
}

}  // namespace
}  // namespace Client

// The authored projectiles: a generated level wires the effects, the trail and the slingshot's
// arrow and stone configs to templates that carry what the systems need, and the archer shoots the
// same arrow.
#include <gtest/gtest.h>

#include <memory>

#include "client/config/SceneData.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/services/TrailView.h"
#include "client/view/CharacterView.h"
#include "client/view/ProjectileStoneView.h"
#include "engine/app/TestHarness.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

class ProjectileAssetsTest : public gstest::LevelFixture {
protected:
    // The base fixture builds the harness that the test loads its level through, so it goes first,
    // and the game is started before any scene is loaded.
    void SetUp() override {
        LevelFixture::SetUp();
        StartGame();
    }
};

// Shared by the slingshot and the archer. A failed ASSERT leaves only this helper, and the calling
// test goes on; the first two guard the dereferences of trailPrefab below.
void ExpectArrow(const CharacterProjectileConfig& arrow) {
    ASSERT_TRUE(arrow.prefab);
    ASSERT_TRUE(arrow.trailPrefab);
    EXPECT_NE(arrow.trailPrefab->root().GetComponent<TrailView>(), nullptr);
    EXPECT_NE(arrow.trailPrefab->root().GetComponent<engine::TrailRenderer>(), nullptr);
    EXPECT_FALSE(arrow.needDestroyOnCollision) << "arrows stay stuck where they hit";
}

TEST_F(ProjectileAssetsTest, ALevelWiresEffectsTrailsAndTheSlingshotsProjectiles) {
    ASSERT_TRUE(harness->LoadScene("levels/Level01"));
    auto* data = engine::FindObjectOfType<SceneData>();
    ASSERT_NE(data, nullptr);
    for (engine::GameObject* fx :
         {data->stoneFx.get(), data->arrowHitFx.get(), data->slingshotCreateProjectileFx.get()}) {
        ASSERT_NE(fx, nullptr);
        // The particle system may sit on a child of the effect object, so the search goes below
        // the root.
        const auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true);
        ASSERT_NE(particles, nullptr) << fx->name();
        // An effect that played on awake would show as soon as the level appeared, before any hit
        // or load had triggered it.
        EXPECT_FALSE(particles->playOnAwake) << fx->name();
    }
    ASSERT_TRUE(data->projectileTrailPrefab);
    EXPECT_NE(data->projectileTrailPrefab->root().GetComponent<TrailView>(), nullptr);

    const SlingshotView* view = data->slingshotView.get();
    ASSERT_NE(view, nullptr);
    ExpectArrow(view->arrowConfig);
    ASSERT_TRUE(view->stoneConfig.prefab);
    // Components are read from the template's root, so no stone has to be spawned for these
    // checks.
    const auto* stone = view->stoneConfig.prefab->root().GetComponent<ProjectileStoneView>();
    ASSERT_NE(stone, nullptr);
    // This is the reference stored in the view, which is separate from the component itself: a
    // stone could carry a rigid body and still leave the field unset. Launch speed and spin go
    // through this field.
    EXPECT_NE(stone->rigidbody.get(), nullptr);
    EXPECT_NE(stone->gameObject().GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_GT(stone->explodeRadius, 0.0f);

    // The view fetched below belongs to this template, so the shared pointer has to live until the
    // last check.
    const auto archer = engine::Assets::Load<engine::Template>("characters/game/Archer.json");
    ASSERT_NE(archer, nullptr);
    const CharacterView* archerView = archer->root().GetComponent<CharacterView>();
    ASSERT_NE(archerView, nullptr);
    ExpectArrow(archerView->projectile);
    // Compares addresses, not content: two separately loaded copies of the same arrow would fail.
    EXPECT_EQ(archerView->projectile.prefab.get(), view->arrowConfig.prefab.get()) << "one arrow template";
}

}  // namespace
}  // namespace Client

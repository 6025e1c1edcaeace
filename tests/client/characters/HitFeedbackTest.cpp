// Hit feedback on real templates: a hurt soldier flashes and comes back to its own colours (or
// keeps the dead look it got meanwhile), the damage step drives the flash, the door cracks one
// crack per quarter of health lost and shakes back to rest, and a death leaves a puff.
#include "client/components/DamageComponents.h"
#include "client/components/DeathComponents.h"
#include "client/systems/DamageSystem.h"
#include "client/view/HitFeedback.h"
#include "engine/ecs/Systems.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

// Hits real units and a hand-built door, then compares what their renderers and transforms show
// before, during and after the effect. Brightness adds the red, green and blue of the effective
// material, so it also sees an instance material that sharedMaterial does not reveal. Flash and
// shake run on harness time, which is why the cases step slightly past an effect's duration before
// they expect the old look or pose back.
class HitFeedbackTest : public gstest::CharactersFixture {
protected:
    std::shared_ptr<const engine::Template> soldier = Load("characters/game/MeleeSoldier.json");
    CharacterView& View(int e) { return *world.Get<Character>(e).view; }
    static float Brightness(const engine::MeshRenderer& r) {
        const engine::Color c = r.effectiveMaterial().color;
        return c.r + c.g + c.b;
    }
};

TEST_F(HitFeedbackTest, TheDamageStepFlashesTheHurtUnitWhichThenLooksAsBefore) {
    const int e = Create(*soldier, {}, 1);
    CharacterView& view = View(e);
    engine::MeshRenderer& torso = *view.bodyMeshRenderer;
    const auto shared = torso.sharedMaterial;
    const float before = Brightness(torso);

    engine::ecs::Systems systems(world);
    systems.Add<DamageSystem>().Init();
    world.Get<Damage>(e).amount = 10;
    systems.Run();
    // Only DamageSystem is registered here, so the record is removed by hand.
    world.Del<Damage>(e);

    HitFlash* flash = view.gameObject().GetComponent<HitFlash>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->flashing());
    // The sum covers three channels: a torso at 0.9 before the hit must read above 1.4 now.
    EXPECT_GT(Brightness(torso), before + 0.5f);
    harness.StepSeconds(HitFlash::kDuration + 0.05);
    EXPECT_FALSE(flash->flashing());
    EXPECT_EQ(torso.sharedMaterial, shared);
    // An equal sharedMaterial alone would not prove the flash is gone, since an instance material
    // could still cover it.
    EXPECT_FALSE(torso.hasInstanceMaterial());
    EXPECT_FLOAT_EQ(Brightness(torso), before);

    // A zero-damage record flashes nothing.
    world.Get<Damage>(e).amount = 0;
    systems.Run();
    // The pointer dates from the first hit and its flash has run out, so true here could only mean
    // a new flash.
    EXPECT_FALSE(flash->flashing());
}

TEST_F(HitFeedbackTest, ADeathDuringTheFlashKeepsTheDeadMaterial) {
    CharacterView& view = View(Create(*soldier, {}, 1));
    HitFeedback::OnCharacterHit(view);
    // Swapped while the flash is still running: when it ends it must not bring back the material
    // from before the hit.
    view.SetDeadMaterial();
    harness.StepSeconds(HitFlash::kDuration + 0.05);
    EXPECT_EQ(view.bodyMeshRenderer->sharedMaterial, view.deadMaterial);

    HitFeedback::OnCharacterDeath(view);
    ASSERT_NE(HitFeedback::DeathFx(), nullptr);
    // No frame is stepped after the death call, so the particles have to exist as soon as it
    // returns.
    EXPECT_GT(HitFeedback::DeathFx()->particleCount(), 0);
}

TEST_F(HitFeedbackTest, DoorCracksByQuartersAndShakesBackToRest) {
    engine::GameObject* door = engine::GameObject::Create("Door");
    engine::GameObject* mesh = engine::GameObject::Create("DoorMesh");
    mesh->transform().SetParent(&door->transform(), false);
    // A non-zero rest position tells a return to rest apart from a reset to the origin.
    mesh->transform().SetLocalPosition({0, 1.5f, -0.5f});
    mesh->AddComponent<engine::MeshRenderer>();

    struct Case {
        float health;
        int cracks;
    };
    // Health is a fraction, and only full quarters lost count: 0.8 has lost 0.2 and shows no
    // crack, 0.74 has lost 0.26 and shows one, 0.1 has lost 0.9 and shows three.
    for (const Case c :
         {Case{1.0f, 0}, Case{0.8f, 0}, Case{0.74f, 1}, Case{0.5f, 2}, Case{0.1f, 3}, Case{0.0f, 4}}) {
        HitFeedback::OnDoorHit(door->transform(), c.health);
        EXPECT_EQ(door->GetComponent<DoorDamageView>()->visibleCracks(), c.cracks) << c.health;
    }
    harness.Step(3);
    EXPECT_TRUE(door->GetComponent<DoorDamageView>()->shaking());
    harness.StepSeconds(DoorDamageView::kShakeDuration + 0.05);
    EXPECT_FALSE(door->GetComponent<DoorDamageView>()->shaking());
    EXPECT_EQ(mesh->transform().localPosition(), engine::Vector3(0, 1.5f, -0.5f));
}

TEST_F(HitFeedbackTest, EffectsGrowWithTheDistanceFromTheCamera) {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->AddComponent<engine::Camera>();
    EXPECT_FLOAT_EQ(HitFeedback::DistanceScale({0, 0, 6}), 1.0f);
    // Four times the distance only doubles the scale, and about 33 times gives 4, so size grows
    // more slowly than distance.
    EXPECT_FLOAT_EQ(HitFeedback::DistanceScale({0, 0, 24}), 2.0f);
    EXPECT_FLOAT_EQ(HitFeedback::DistanceScale({0, 0, 200}), 4.0f);
}

}  // namespace
}  // namespace Client

// What tells units apart on the real templates: the team colour covers every limb (and the dead
// look replaces it everywhere), each kind carries its own gear, and the mounted unit sits on a
// mount whose animator follows the rider's parameters.
#include "client/config/Idents.h"
#include "engine/render/Material.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

class UnitLooksTest : public gstest::CharactersFixture {
protected:
    CharacterView& View(int e) { return *world.Get<Character>(e).view; }
    static bool Has(const engine::GameObject& root, const std::string& name) {
        for (const engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true))
            if (r->gameObject().name() == name) return true;
        return false;
    }
};

TEST_F(UnitLooksTest, TeamColourAndDeadLookCoverTheWholeFigure) {
    CharacterView& view = View(Create(*Load("characters/game/MeleeSoldier.json"), {}, 0));
    ASSERT_GE(view.teamRenderers.size(), 10u);  // pelvis, belly, two of each limb part
    const auto blue = engine::Material::Load("characters/materials/MannequinPlayer.json");
    for (const auto& r : view.teamRenderers) EXPECT_NE(r->sharedMaterial, blue);
    view.SetBodyMaterial(blue);
    for (const auto& r : view.teamRenderers) EXPECT_EQ(r->sharedMaterial, blue) << r->gameObject().name();
    view.SetDeadMaterial();
    for (const auto& r : view.teamRenderers) EXPECT_EQ(r->sharedMaterial, view.deadMaterial);
}

TEST_F(UnitLooksTest, EachKindCarriesItsGear) {
    struct Case {
        const char* templatePath;
        const char* gear;
    };
    for (const Case c :
         {Case{"characters/game/MeleeSoldier.json", "SwordBlade"},
          Case{"characters/game/MeleeSoldier.json", "Shield"},
          Case{"characters/game/Spearman.json", "SpearTip"}, Case{"characters/game/Archer.json", "BowUpper"},
          Case{"characters/game/Bard.json", "LuteBody"}, Case{"characters/game/Horseman.json", "SwordBlade"},
          Case{"characters/game/Raider.json", "Hood"}, Case{"characters/game/Raider.json", "Pennant"}}) {
        CharacterView& view = View(Create(*Load(c.templatePath), {}, 1));
        EXPECT_TRUE(Has(view.gameObject(), c.gear)) << c.templatePath << " has no " << c.gear;
    }
    EXPECT_FALSE(Has(View(Create(*Load("characters/game/Archer.json"), {}, 1)).gameObject(), "SwordBlade"));
    // The raider rides for the door past the player's units: it must not pass for a horseman.
    EXPECT_FALSE(Has(View(Create(*Load("characters/game/Horseman.json"), {}, 1)).gameObject(), "Hood"));
}

TEST_F(UnitLooksTest, TheRiderSitsOnAMountThatFollowsItsParameters) {
    CharacterView& view = View(Create(*Load("characters/game/Horseman.json"), {}, 1));
    ASSERT_NE(view.animalAnimator.get(), nullptr);
    ASSERT_NE(view.animator.get(), view.animalAnimator.get());
    EXPECT_EQ(view.dieType, DieType::Horseman1);
    view.SetBool(Idents::Anim::isWalk, true);
    EXPECT_TRUE(view.animalAnimator->GetBool(Idents::Anim::isWalk));
    harness.Step(5);
    const engine::Transform* hips = view.animator->GetBoneTransform(engine::HumanBodyBones::Hips);
    ASSERT_NE(hips, nullptr);
    EXPECT_GT(hips->position().y, 1.5f);  // in the saddle, not standing on the ground
}

}  // namespace
}  // namespace Client

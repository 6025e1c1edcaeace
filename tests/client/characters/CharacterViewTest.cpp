// The character view: animator parameters mirrored to a mount, the dead material swap, where
// arrows stick, and the eye-area volume reporting who enters and leaves it.
#include "client/config/Idents.h"
#include "client/view/EyeArea.h"
#include "engine/physics/Collider.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

// Builds units from character templates, reaches each view through the entity's Character
// component, then changes the view and checks what it or the world shows. The mount, material and
// arrow cases call the view directly and need no frames. The eye-area case depends on physics, so
// it steps the harness before reading the EyeAreaCollision record. View dereferences the live
// component, so it has to be called while the entity still exists.
class CharacterViewTest : public gstest::CharactersFixture {
protected:
    std::shared_ptr<const engine::Template> soldier = Load("characters/game/MeleeSoldier.json");
    CharacterView& View(int e) { return *world.Get<Character>(e).view; }
};

TEST_F(CharacterViewTest, ParametersReachTheMountOnlyWhenThereIsOne) {
    // The mount gets its controller in both passes and only the link differs, so a false reading
    // in the first pass comes from the absent link, not from an unprepared animator.
    for (const bool withMount : {false, true}) {
        SCOPED_TRACE(withMount);
        CharacterView& view = View(Create(*soldier, {}, 0));
        engine::GameObject* mountObject = engine::GameObject::Create("Mount");
        engine::Animator* mount = mountObject->AddComponent<engine::Animator>();
        mount->SetController(engine::Assets::Load<engine::AnimatorController>("anim/Mount.controller.json"));
        if (withMount) view.animalAnimator = mount;

        view.SetBool(Idents::Anim::isWalk, true);
        EXPECT_TRUE(view.animator->GetBool(Idents::Anim::isWalk));
        EXPECT_EQ(mount->GetBool(Idents::Anim::isWalk), withMount);
        // With the link set, the mount holds true at this point, so this proves that clearing is
        // forwarded as well as setting.
        view.SetBool(Idents::Anim::isWalk, false);
        EXPECT_FALSE(view.animator->GetBool(Idents::Anim::isWalk));
        EXPECT_FALSE(mount->GetBool(Idents::Anim::isWalk));
    }
}

TEST_F(CharacterViewTest, DeadMaterialGoesOnTheBodyAndTheSetterPairsOnly) {
    CharacterView& view = View(Create(*soldier, {}, 1));
    std::vector<engine::MeshRenderer*> others;
    // Gathers the renderers that are neither the body nor named in a setter pair; these must keep
    // their material.
    for (engine::MeshRenderer* r : view.GetComponentsInChildren<engine::MeshRenderer>()) {
        bool listed = r == view.bodyMeshRenderer.get();
        for (const auto& item : view.deadMaterialSetter.items) listed = listed || item.renderer.get() == r;
        if (!listed) others.push_back(r);
    }
    // Stops the test here, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(others.empty());
    const auto before = others.front()->sharedMaterial;

    view.SetDeadMaterial();
    EXPECT_EQ(view.bodyMeshRenderer->sharedMaterial, view.deadMaterial);
    for (const auto& item : view.deadMaterialSetter.items)
        EXPECT_EQ(item.renderer->sharedMaterial, item.material);
    EXPECT_EQ(others.front()->sharedMaterial, before);
}

TEST_F(CharacterViewTest, ArrowsStickToHipsOfHumanoidElseArrowParentElseAnimator) {
    CharacterView& soldierView = View(Create(*soldier, {}, 0));
    EXPECT_EQ(soldierView.GetArrowParent().gameObject().name(), "Hips");

    auto plain = ViewTemplate();
    CharacterView& view = View(Create(*plain, {}, 1));
    engine::GameObject* animatorObject = engine::GameObject::Create("Beast");
    view.animator = animatorObject->AddComponent<engine::Animator>();  // no avatar: not humanoid
    EXPECT_EQ(&view.GetArrowParent(), &animatorObject->transform());
    engine::GameObject* marker = engine::GameObject::Create("ArrowParent");
    // Set last on the same view, so the animator fallback is seen first and then gives way to the
    // explicit parent.
    view.arrowParent = &marker->transform();
    EXPECT_EQ(&view.GetArrowParent(), &marker->transform());
}

TEST_F(CharacterViewTest, EyeAreaReportsCollidersEnteringAndLeavingOnItsEntity) {
    // Only the bard carries an eye area; its volume sees its own team.
    const auto bard = Load("characters/game/Bard.json");
    const int self = Create(*bard, {0, 0, 0}, 0);
    // Shares team 0 with the bard despite the variable's name; the volume would not be expected to
    // report it otherwise.
    const int enemy = Create(*soldier, {2, 0, 0}, 0);
    harness.Step(3);
    const engine::Collider* enemyBody = View(enemy).GetComponent<engine::Collider>();
    ASSERT_TRUE(world.Has<EyeAreaCollision>(self));
    const auto& enter = world.Get<EyeAreaCollision>(self).enter;
    EXPECT_NE(std::find(enter.begin(), enter.end(), enemyBody), enter.end());

    // Drops the first record, so whatever is found below was written by the exit alone.
    world.Del<EyeAreaCollision>(self);
    View(enemy).transform().SetPosition({30, 0, 0});
    harness.Step(3);
    ASSERT_TRUE(world.Has<EyeAreaCollision>(self));
    const auto& exit = world.Get<EyeAreaCollision>(self).exit;
    EXPECT_NE(std::find(exit.begin(), exit.end(), enemyBody), exit.end());
    EXPECT_TRUE(world.Get<EyeAreaCollision>(self).enter.empty());

    // Reports for a dead owner are dropped, not added to a recycled entity.
    world.DestroyEntity(self);
    // Moving from 30 back to 2 repeats the entry that was reported while the owner lived.
    View(enemy).transform().SetPosition({2, 0, 0});
    harness.Step(3);
    EXPECT_FALSE(world.Has<EyeAreaCollision>(self));
}

}  // namespace
}  // namespace Client

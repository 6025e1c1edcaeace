// Creating characters: the records a unit gets, its team list and layers, the behaviour record
// chosen by its AI type, and the authored game templates wired as the code expects.
#include "client/components/CharacterAiComponents.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "client/view/EyeArea.h"
#include "tests/client/characters/CharactersFixture.h"

namespace Client {
namespace {

using CharacterCreationTest = gstest::CharactersFixture;

// Each team gets a soldier and a bard from the authored templates, so the records and layers are
// checked on real data for both sides.
TEST_F(CharacterCreationTest, SoldierJoinsItsTeamOnItsLayersWithItsHealthAndRecords) {
    auto soldier = Load("characters/game/MeleeSoldier.json");
    struct Case {
        int team, rootLayer, eyeLayer;
    };
    for (const Case c : {Case{0, 10, 14}, Case{1, 11, 15}}) {
        SCOPED_TRACE(c.team);
        // The x of team * 4 keeps the teams apart: team 0 stands at 0 and team 1 at 4.
        const int e = Create(*soldier, {c.team * 4.0f, 0, 1}, c.team);
        ASSERT_GE(e, 0);
        const Character& character = world.Get<Character>(e);
        CharacterView* view = character.view.get();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(character.teamId, c.team);
        EXPECT_EQ(character.damage, view->damage);
        EXPECT_EQ(view->ecsEntity, world.Pack(e));
        EXPECT_EQ(view->gameObject().layer(), c.rootLayer);
        EXPECT_EQ(view->transform().position(), engine::Vector3(c.team * 4.0f, 0, 1));
        // The unit is created at the top of the scene, so its local and world positions agree.
        EXPECT_EQ(view->transform().parent(), nullptr);

        auto& list = *game.GetCharacterTransforms(c.team);
        ASSERT_FALSE(list.empty());
        // A new unit is appended, so the last entry of its team's list must be the one just made.
        EXPECT_EQ(list.back().get(), &view->transform());

        const Health& health = world.Get<Health>(e);
        EXPECT_EQ(health.max, view->health);
        EXPECT_EQ(health.cur, view->health);
        const EyeArea2& eye = world.Get<EyeArea2>(e);
        // The search radius comes from the view's melee distance, and the record starts with no
        // target found.
        EXPECT_FLOAT_EQ(eye.radius, view->meeleAttackDistance);
        EXPECT_FALSE(eye.isTargetFound);
        // A unit gets one behaviour record by its AI type, so Ai and AiBard are checked as a pair:
        // a soldier has the first and not the second.
        EXPECT_TRUE(world.Has<Ai>(e));
        EXPECT_FALSE(world.Has<AiBard>(e));
        EXPECT_FALSE(world.Has<CharacterIncreaseDamageAbility>(e));

        EXPECT_EQ(view->eyeArea.get(), nullptr) << "only the bard's aura reads an eye area";

        // The bard's volume goes on its team's eye-area layer and reports to its entity.
        const int bard = Create(*Load("characters/game/Bard.json"), {c.team * 4.0f, 0, 3}, c.team);
        ASSERT_GE(bard, 0);
        EyeArea* area = world.Get<Character>(bard).view->eyeArea.get();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->gameObject().layer(), c.eyeLayer);
        EXPECT_EQ(area->ecsEntity, world.Pack(bard));
    }
    // One soldier and one bard per team make two entries in each list; a unit filed under the
    // wrong team would upset both counts.
    EXPECT_EQ(game.teamATransforms.size(), 2u);
    EXPECT_EQ(game.teamBTransforms.size(), 2u);
}

// Each setting on the view ends up in a different place: the AI type picks the behaviour record,
// the ability flag adds a tag, attackOnlyDoor becomes findOnlyDoor on EyeArea2, and health fills
// Health.
TEST_F(CharacterCreationTest, BardGetsAiBardAndAuraTagAndNeedsNoEyeArea) {
    auto bard = ViewTemplate([](CharacterView& v) {
        v.aiType = CharacterAiType::Bard;
        v.useIncreaseDamageAbility = true;
        v.attackOnlyDoor = true;
        v.health = 40;
    });
    const int e = Create(*bard, {}, 0);
    ASSERT_GE(e, 0);
    EXPECT_TRUE(world.Has<AiBard>(e));
    EXPECT_FALSE(world.Has<Ai>(e));
    EXPECT_TRUE(world.Has<CharacterIncreaseDamageAbility>(e));
    EXPECT_TRUE(world.Get<EyeArea2>(e).findOnlyDoor);
    EXPECT_EQ(world.Get<Health>(e).cur, 40);
}

// Creation can be refused for the template or for the team id. Either way the caller gets -1 and
// an error is logged, with no entity, list entry or scene object kept.
TEST_F(CharacterCreationTest, RefusedCreationLeavesNothingBehind) {
    engine::GameObject* plain = engine::GameObject::Create("NotACharacter");
    auto noView = engine::Template::FromObject(*plain);
    // The template has to outlive the object it was made from, and removing that object leaves the
    // scene empty for the checks at the end.
    engine::DestroyImmediate(plain);
    auto unit = ViewTemplate();
    struct Case {
        const engine::Template* source;
        int team;
        const char* message;
    };
    // The second template does have a CharacterView, so only the team id, which is neither 0 nor
    // 1, can cause that refusal.
    for (const Case c : {Case{noView.get(), 0, "no CharacterView"}, Case{unit.get(), 2, "team id 2"}}) {
        EXPECT_EQ(Create(*c.source, {}, c.team), -1);
        EXPECT_TRUE(harness.log().Contains(c.message, engine::LogLevel::Error)) << c.message;
    }
    EXPECT_EQ(world.EntityCount(), 0);
    EXPECT_TRUE(game.teamATransforms.empty());
    EXPECT_TRUE(game.teamBTransforms.empty());
    // Catches an instance that was spawned before the refusal and then left in the scene. The unit
    // template is still held here, and its own view is not counted.
    EXPECT_EQ(engine::FindObjectsOfType<CharacterView>(true).size(), 0u);
}

// Asserts guard the pointers that later lines follow, and the first one to fail ends the test,
// leaving the remaining paths unchecked. Expects cover the other links, so one run can report
// several that are missing.
TEST_F(CharacterCreationTest, GameTemplatesAreWiredToTheirMannequinParts) {
    for (const char* path : {"characters/game/MeleeSoldier.json", "characters/game/Spearman.json",
                             "characters/game/Archer.json", "characters/game/Bard.json"}) {
        SCOPED_TRACE(path);
        auto t = Load(path);
        const CharacterView* view = t->root().GetComponent<CharacterView>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->animator);
        EXPECT_TRUE(view->animator->controller);
        EXPECT_TRUE(view->navAgent);
        EXPECT_TRUE(view->bodyMeshRenderer);
        EXPECT_TRUE(view->blowPoint);
        EXPECT_TRUE(view->deadMaterial);
        EXPECT_EQ(view->deadMaterialSetter.items.size(), 2u);
        ASSERT_TRUE(view->characterRagdollPrefab);
        const auto* wrapper = view->characterRagdollPrefab->root().GetComponent<CharacterRagdollWrapper>();
        ASSERT_NE(wrapper, nullptr);
        ASSERT_TRUE(wrapper->ragdoll1);
        EXPECT_TRUE(wrapper->checkVelocityBody);
        EXPECT_TRUE(wrapper->bodyMeshRenderer);
        // Both bone lists must hold the same 11 entries in number; a bone left out of either one
        // shows up here.
        EXPECT_EQ(wrapper->ragdoll1->rbBones.size(), 11u);
        EXPECT_EQ(wrapper->ragdoll1->blendBones.size(), 11u);
    }
    // The loop checks only what the four templates share. The Archer's remote attack and the
    // Bard's AI type are what set those two apart, so they are checked separately.
    EXPECT_EQ(Load("characters/game/Archer.json")->root().GetComponent<CharacterView>()->unitAttackType,
              UnitAttackType::Remote);
    EXPECT_EQ(Load("characters/game/Bard.json")->root().GetComponent<CharacterView>()->aiType,
              CharacterAiType::Bard);
}

// Follows the player's item config to the characters it refers to, so a unit item with a missing
// template, or one without a CharacterView, is reported by its path.
TEST_F(CharacterCreationTest, EveryUnitItemLaunchesACharacterTemplate) {
    auto experience = engine::Assets::Load<PlayerExperienceConfig>("config/PlayerExperienceConfig.json");
    int units = 0;
    for (const auto& item : experience->lockItems) {
        // Items of other types are passed over, as only units need a character template.
        if (item->type != PlayerLockItemConfig::Type::Unit) continue;
        ++units;
        ASSERT_TRUE(item->characterPrefab) << item.path();
        EXPECT_NE(item->characterPrefab->root().GetComponent<CharacterView>(), nullptr) << item.path();
    }
    // Without this, a config with no unit items would pass with nothing checked.
    EXPECT_GT(units, 0);
}

}  // namespace
}  // namespace Client

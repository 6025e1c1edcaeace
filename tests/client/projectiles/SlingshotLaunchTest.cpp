// Loading and launching: as many items as the units upgrade allows, from the pools, laid at the
// rubber point; the first flies exactly along the slingshot's forward axis, the others scatter
// within their bound; stones spin, units become thrown-unit records, arrows become arrow records
// and their loaded objects go back to the pool. Bad configuration loads nothing and says what.
#include <string>

#include "client/components/SlingshotComponents.h"
#include "client/systems/SlingshotCreateProjectineSystem.h"
#include "client/systems/SlingshotShotSystem.h"
#include "tests/client/projectiles/ProjectilesFixture.h"

namespace Client {
namespace {

using Type = PlayerLockItemConfig::Type;

// Rounding can push the dot product of two unit vectors slightly above 1, where acos gives NaN and
// the comparisons would fail for parallel directions; the min prevents that.
float AngleDegrees(engine::Vector3 a, engine::Vector3 b) {
    return glm::degrees(std::acos(std::min(1.0f, glm::dot(glm::normalize(a), glm::normalize(b)))));
}

class SlingshotLaunchTest : public gstest::ProjectilesFixture {
protected:
    SlingshotCreateProjectineSystem* load = nullptr;
    SlingshotShotSystem* shot = nullptr;
    std::shared_ptr<PlayerExperienceConfig> experience = std::make_shared<PlayerExperienceConfig>();
    // The lambda reads bodyTemplate, which belongs to the base class and is therefore already
    // built when this member is initialised.
    std::shared_ptr<engine::Template> unit = UnitTemplate([this](CharacterView& v) {
        v.characterRagdollPrefab = {"body", bodyTemplate};
    });
    engine::GameObject* loadFx = engine::GameObject::Create("LoadFx");
    SlingshotView* view = nullptr;
    // The entity is created bare here; its Slingshot component is added in SetUp, once there is a
    // view to initialise it with.
    int slingshot = world.NewEntity();

    void SetUp() override {
        // The position in this list is the queue id: 0 is the unit, 1 the arrow, 2 the stone. The
        // launch test casts the type to int to get that id, so this order has to match the enum's
        // values.
        for (Type type : {Type::Unit, Type::Arrow, Type::Stone}) {
            auto item = std::make_shared<PlayerLockItemConfig>();
            item->type = type;
            // Arrows and stones get no prefab here, because theirs come from the slingshot view's
            // configs.
            if (type == Type::Unit) item->characterPrefab = {"unit", unit};
            experience->lockItems.emplace_back("item", item);
        }
        config.playerExperience = engine::AssetRef<PlayerExperienceConfig>("experience", experience);
        sceneData->slingshotCreateProjectileFx = loadFx;

        engine::GameObject* object = engine::GameObject::Create("Slingshot");
        // Off the origin, pitched and turned, so that code using world axes instead of the
        // slingshot's own would miss the expected direction and position.
        object->transform().SetPositionAndRotation({1, 0, 2},
                                                   engine::math::Euler(engine::Vector3(-15, 30, 0)));
        view = object->AddComponent<SlingshotView>();
        view->throwForce = 20;
        view->arrowConfig = ArrowConfig(arrowTemplate);
        // The helper serves for stones too; 33 differs from its default of 10, so a stone carrying
        // the wrong config's damage would be noticed.
        view->stoneConfig = ArrowConfig(stoneTemplate, 33);
        view->characterrRabberOffset = {0, -0.5f, 0.2f};
        engine::Transform* rubber = &engine::GameObject::Create("Rubber")->transform();
        // Passing false keeps the local values instead of the world pose, and the offset set next
        // is relative to the slingshot.
        rubber->SetParent(&object->transform(), false);
        rubber->SetLocalPosition({0, 1.5f, -0.3f});
        view->rabberPoint = rubber;
        world.Get<Slingshot>(slingshot).Init(view);

        load = &AddSystem<SlingshotCreateProjectineSystem>();
        shot = &AddSystem<SlingshotShotSystem>();
        InitAll();
    }
    Slingshot& Sling() { return world.Get<Slingshot>(slingshot); }
    // The command lives for a single run: Get adds it, the system consumes it, and Del removes it
    // so that the next call starts clean.
    void Load(int queueId) {
        world.Get<SlingshotCreateProjectileCmd>(slingshot).Init(queueId);
        load->Run();
        world.Del<SlingshotCreateProjectileCmd>(slingshot);
    }
    // Works like Load, but the SlingshotShotEvent raised by the system stays on the entity, and a
    // caller that needs a fresh one must delete it.
    void Launch() {
        world.Get<SlingshotShotCmd>(slingshot);
        shot->Run();
        world.Del<SlingshotShotCmd>(slingshot);
    }
};

TEST_F(SlingshotLaunchTest, LoadsUnitsLevelPlusOneAndThrowsTheFirstAlongTheAimAndTheRestWithinTheScatter) {
    struct Case {
        Type type;
        int unitsLevel;
        float arrowScatter;
    };
    // Level 4 gives five items and level 0 gives one. The arrow case with zero scatter demands
    // that the four arrows fly along the aim, not just the first. The cases share one slingshot
    // and one world, so each must leave both empty for the next.
    const Case cases[] = {{Type::Stone, 4, 10},
                          {Type::Arrow, 4, 10},
                          {Type::Arrow, 3, 0},
                          {Type::Unit, 4, 10},
                          {Type::Stone, 0, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.type)) + " at units level " +
                     std::to_string(k.unitsLevel));
        upgrades.unitsLevel = k.unitsLevel;
        view->arrowScatter = k.arrowScatter;
        // Moved away from the rubber point first, so the position check below proves that this
        // load placed the effect and not an earlier one.
        loadFx->transform().SetPosition({0, 0, 0});
        const int count = k.unitsLevel + 1;
        Load(static_cast<int>(k.type));

        Slingshot& s = Sling();
        ASSERT_EQ(s.projectlineTransforms.size(), static_cast<size_t>(count));
        EXPECT_EQ(s.queueType, k.type);
        EXPECT_EQ(loadFx->transform().position(), view->rabberPoint->position()) << "one effect per load";
        EXPECT_EQ(s.projectlineTransforms[0]->position(), view->rabberPoint->position());
        EXPECT_EQ(s.rabberOffset,
                  k.type == Type::Unit ? view->characterrRabberOffset : engine::Vector3(0, 0, 0.5f));
        EXPECT_EQ(s.characters.size(), k.type == Type::Unit ? static_cast<size_t>(count) : 0u);
        // Launching empties the slingshot's list, so the addresses are copied beforehand to
        // compare the launched objects with the loaded ones.
        std::vector<engine::Transform*> loaded;
        for (const auto& t : s.projectlineTransforms) loaded.push_back(t.get());
        if (k.type == Type::Stone) {
            for (engine::Transform* t : loaded)
                EXPECT_TRUE(t->GetComponent<ProjectileStoneView>()->rigidbody->isKinematic())
                    << "held while loaded";
        }

        Launch();
        EXPECT_TRUE(s.projectlineTransforms.empty());
        EXPECT_TRUE(s.characters.empty());
        EXPECT_TRUE(world.Has<SlingshotShotEvent>(slingshot));
        // Without this, the next case would find the old event and pass even if its own launch
        // raised none.
        world.Del<SlingshotShotEvent>(slingshot);

        const engine::Vector3 forward = view->transform().forward();
        std::vector<engine::Vector3> velocities;
        if (k.type == Type::Stone) {
            // Records are matched to loaded items by index, so the pool has to keep the launch
            // order. They are destroyed after the checks because a later stone case counts from
            // zero again.
            auto& records = world.GetPool<ProjectileStone>();
            ASSERT_EQ(records.Count(), count);
            for (int i = 0; i < count; ++i) {
                const ProjectileStone& r = records.Get(records.EntityAt(i));
                EXPECT_EQ(r.damage, 33);
                // The loaded stone itself is thrown; no second object replaces it.
                EXPECT_EQ(&r.view->transform(), loaded[static_cast<size_t>(i)]);
                velocities.push_back(r.view->rigidbody->velocity());
                // The spin is random in size up to 5, with a little slack for float rounding.
                EXPECT_LE(glm::length(r.view->rigidbody->angularVelocity()), 5.0f + 1e-4f);
                EXPECT_FALSE(r.view->rigidbody->isKinematic());
            }
            while (records.Count() > 0) world.DestroyEntity(records.EntityAt(0));
        } else if (k.type == Type::Arrow) {
            auto& records = world.GetPool<Arrow>();
            ASSERT_EQ(records.Count(), count);
            for (int i = 0; i < count; ++i) {
                const Arrow& a = records.Get(records.EntityAt(i));
                EXPECT_EQ(a.teamId, 0);
                // A slingshot arrow carries no amount of its own and leaves the damage to its
                // config.
                EXPECT_EQ(a.damage, -1);
                // The loaded arrow is already back in the pool at this point, yet it must still
                // report the place it was launched from.
                EXPECT_EQ(a.position, loaded[static_cast<size_t>(i)]->position());
                velocities.push_back(a.velocity);
                EXPECT_TRUE(Pooled(loaded[static_cast<size_t>(i)]->gameObject())) << "loaded arrows go back";
            }
            while (records.Count() > 0) world.DestroyEntity(records.EntityAt(0));
        } else {
            // No velocities are gathered for units, so the speed and angle checks at the end have
            // nothing to go through in this case.
            auto& records = world.GetPool<CharacterOfSlingshot>();
            ASSERT_EQ(records.Count(), count);
            for (int i = 0; i < count; ++i) {
                const CharacterOfSlingshot& u = records.Get(records.EntityAt(i));
                EXPECT_EQ(&u.characterRagdoll->transform(), loaded[static_cast<size_t>(i)]);
                // The record keeps the fighter's template, not that of the ragdoll body that is
                // thrown.
                EXPECT_EQ(u.prefab.get(), unit.get());
            }
            while (records.Count() > 0) world.DestroyEntity(records.EntityAt(0));
        }
        // Arrows are held to the view's own scatter, while stones use the system's constant.
        const float bound = k.type == Type::Arrow ? k.arrowScatter : SlingshotShotSystem::kScatter;
        for (size_t i = 0; i < velocities.size(); ++i) {
            // Scatter may turn an item but not slow it: the speed stays at the throw force of 20.
            EXPECT_NEAR(glm::length(velocities[i]), view->throwForce, 1e-3f);
            // Near zero degrees acos magnifies rounding: a dot product short of 1 by about 1e-7
            // already reads as roughly 0.03 degrees, hence the tolerance of 0.05.
            if (i == 0)
                EXPECT_NEAR(AngleDegrees(velocities[i], forward), 0.0f, 0.05f) << "the first follows the aim";
            else
                EXPECT_LE(AngleDegrees(velocities[i], forward), bound + 0.05f) << "item " << i;
        }
    }
}

TEST_F(SlingshotLaunchTest, MissingConfigurationLoadsNothingAndNamesWhatIsMissing) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        int queueId;
        const char* logged;
    };
    // The changes are not undone between cases. That works because each one breaks a different
    // item type and looks for a different text in the log, which is shared by the cases.
    const Case cases[] = {
        {"queue id past the list", [] {}, 7, "launch-list entry 7"},
        {"unit without a ragdoll body",
         [&] { unit->root().GetComponent<CharacterView>()->characterRagdollPrefab = {}; }, 0, "ragdoll body"},
        {"arrows without a prefab", [&] { view->arrowConfig.prefab = {}; }, 1, "arrowConfig"},
        {"stones without a stone",
         [&] {
             // The reference is valid, but the arrow template has no ProjectileStoneView, so this
             // covers a prefab of the wrong kind rather than an empty one.
             view->stoneConfig.prefab = {"arrow", arrowTemplate};
         },
         2, "stoneConfig"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.breakIt();
        Load(k.queueId);
        EXPECT_TRUE(Sling().projectlineTransforms.empty());
        EXPECT_TRUE(harness.log().Contains(k.logged));
        Launch();
        EXPECT_TRUE(world.Has<SlingshotShotEvent>(slingshot)) << "an empty pouch still launches";
    }
}

}  // namespace
}  // namespace Client

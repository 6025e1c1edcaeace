// Coin rewards: the split of a reward over its icons, the flight to the counter, crediting on
// landing and the coin labels, which are rewritten only when the balance changed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/components/EconomyComponents.h"
#include "client/config/SceneData.h"
#include "client/services/MoneyService.h"
#include "client/systems/CoinCollectSystem.h"
#include "client/systems/CoinParticlesSystem.h"
#include "client/view/CanvasView.h"
#include "client/view/CoinPartilcesView.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Space = CoinsAddOfWorldCmd::Space;
using MoveFilter = engine::ecs::Filter<engine::ecs::Inc<CoinMoveComponent>>;

// Runs coin rewards through the real ECS systems over a small hand-built canvas and checks the
// balance and labels frame by frame. A command entity becomes a group of moving icons, a landed
// icon becomes a finish event, and the collector adds the events to the shared MoneyService and
// rewrites the labels. Start adds and injects the systems before it initialises them, and Frame
// then runs them ahead of the engine's own step. Tests look at the flight through copies of the
// move components.
GameObject* Child(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform());
    return child;
}

class CoinRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        // A fixed seed gives every test the same sequence from engine::Random, so a result does
        // not vary between runs.
        engine::Random::Seed(3);
        harness.Step();  // a frame time for the flight clock
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        for (const char* name : {"TopCoins", "ShopCoins"})
            canvas->coinLabels.emplace_back(Child(*root, name)->AddComponent<engine::Text>());
        GameObject* flight = Child(*root, "CoinFlight");
        view = flight->AddComponent<CoinPartilcesView>();
        view->parent = &Child(*flight, "Icons")->transform();
        // The loop index is the coin kind: templates and targets are parallel lists, with counters
        // at (10, 20) for kind 0 and (110, 20) for kind 1. Kind 2 has neither, which the last test
        // relies on.
        for (int kind = 0; kind < 2; ++kind) {
            GameObject* prefab = Child(*flight, "CoinTemplate");
            // The template itself stays inactive, so the spawned icons have to be switched on; the
            // split test checks that they are.
            prefab->SetActive(false);
            view->prefabs.emplace_back(&prefab->transform());
            GameObject* target = Child(*root, "Counter");
            target->transform().SetPosition(Vector3(10 + 100 * kind, 20, 0));
            view->targetPositions.emplace_back(&target->transform());
        }
        sceneData = root->AddComponent<SceneData>();
        // The view is not injected on its own; the systems receive the scene data and find the
        // flight view through this field.
        sceneData->coinPartilcesView = view;
    }

    void Start(bool withParticles = true) {
        // The flight system is added before the collector, so a landing is credited and written to
        // the labels within the same Run.
        if (withParticles) systems.Add<CoinParticlesSystem>();
        systems.Add<CoinCollectSystem>().Inject(*canvas).Inject(money).Inject(*sceneData);
        systems.Init();
    }
    void Frame() {
        systems.Run();
        // The engine step comes second: it moves the clock on for the next Run and lets objects
        // destroyed during this one go.
        harness.Step();
    }
    std::vector<CoinMoveComponent> Coins() {
        std::vector<CoinMoveComponent> out;
        MoveFilter& filter = world.GetFilter<MoveFilter>();
        // Components are copied out, so the returned list stays usable after later frames have
        // changed or removed the originals.
        for (auto e : filter) out.push_back(filter.Get1(e));
        return out;
    }
    std::string Label(size_t i) const { return canvas->coinLabels[i]->text; }

    // Declared first and therefore destroyed last: the systems and the world, whose components
    // refer to scene objects, are gone before the engine is.
    engine::TestHarness harness{0.02};
    engine::ecs::World world;
    // Built from a reference to the world, so it must stay declared after it.
    engine::ecs::Systems systems{world};
    MoneyService money;
    CanvasView* canvas = nullptr;
    CoinPartilcesView* view = nullptr;
    SceneData* sceneData = nullptr;
};

TEST_F(CoinRewardTest, ARewardIsSplitOverItsIconsAndTheFirstCarriesTheRemainder) {
    struct Case {
        int32_t amount, countCoins;
        size_t icons;
        int32_t first, others;
    };
    // For 25 over 8 icons, 25 / 8 gives 3 each and the remainder 1 goes to the first, so 4 + 7 * 3
    // = 25. With 5 over 8 the even share is 0 and the first carries all 5. A count of zero or
    // below still makes one icon, so the reward is not lost.
    const Case cases[] = {
        {25, 8, 8, 4, 3}, {5, 8, 8, 5, 0},  {0, 8, 8, 0, 0},  {20, 1, 1, 20, 0},
        {7, 0, 1, 7, 0},  {9, -3, 1, 9, 0}, {64, 8, 8, 8, 8},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " over " << c.countCoins);
        CoinsAddOfWorldCmd& cmd = world.Get<CoinsAddOfWorldCmd>(world.NewEntity());
        cmd.space = Space::CameraCanvas;
        // The depth of 7 plays no part for a canvas point: the start is compared with (-3, 4)
        // alone.
        cmd.position = Vector3(-3, 4, 7);
        cmd.amount = c.amount;
        cmd.countCoins = c.countCoins;
        Frame();
        const std::vector<CoinMoveComponent> coins = Coins();
        ASSERT_EQ(coins.size(), c.icons);
        int32_t total = 0;
        for (size_t i = 0; i < coins.size(); ++i) {
            EXPECT_EQ(coins[i].amount, i == 0 ? c.first : c.others);
            // Clocks start below zero so that the icons leave one after another: the eighth begins
            // at -0.175. The exact match also shows that the spawning frame does not advance them.
            EXPECT_FLOAT_EQ(coins[i].time, -0.025f * static_cast<float>(i)) << "staggered start";
            EXPECT_LE(glm::length(coins[i].startPosition - Vector2(-3, 4)), 0.5f + 1e-5f);
            EXPECT_EQ(coins[i].targetPosition, Vector2(10, 20));
            engine::Transform* icon = coins[i].transform.get();
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->parent(), view->parent.get());
            EXPECT_TRUE(icon->gameObject().activeSelf());
            total += coins[i].amount;
        }
        // Integer division must neither lose nor create coins, whatever the amount and count.
        EXPECT_EQ(total, c.amount);
        // Clears the flight by hand, icon objects included, so the next row counts only its own
        // coins and none of these ever lands.
        for (auto e : world.GetFilter<MoveFilter>()) {
            if (auto* icon = world.Get<CoinMoveComponent>(e).transform.get())
                engine::Destroy(&icon->gameObject());
            world.DestroyEntity(e);
        }
        EXPECT_EQ(money.amount(), 0) << "nothing is credited at the spawn";
    }
}

TEST_F(CoinRewardTest, IconsFlyToTheCounterAndCreditTheirSharesWhenTheyLand) {
    Start();
    Frame();
    EXPECT_EQ(Label(0), "0") << "the first frame writes the saved balance";
    EcsWorldExtension::AddCoinsParticle(world, 25, Vector3(-3, 4, 0), Space::CameraCanvas);
    // The second reward, 6 over eight icons, puts all 6 on its first icon and 0 on the rest.
    // Together the two rewards make the 31 awaited below.
    EcsWorldExtension::AddCoinsParticle(world, 6, Vector3(0, 0, 0), Space::CameraCanvas);
    Frame();
    ASSERT_EQ(Coins().size(), 16u) << "two rewards of one frame spawn independently";
    // A copy taken before the landing; its transform reference is looked at again once the icon
    // should be gone.
    const CoinMoveComponent lead = Coins().front();

    std::vector<int32_t> balances;
    bool sawMidFlight = false;
    // The cap of 200 frames is 4 s of game time, so a flight that never lands fails the checks
    // below instead of hanging the test.
    for (int frame = 0; frame < 200 && money.amount() < 31; ++frame) {
        Frame();
        const std::vector<CoinMoveComponent> coins = Coins();
        if (!coins.empty() && coins.front().time > 0.4f && coins.front().time < 0.6f && !sawMidFlight) {
            // The default curve is linear: the icon is where its clock says, relative to the parent.
            const CoinMoveComponent& c = coins.front();
            // The clock is used as the fraction of the way covered: from x = -3 to x = 10, a time
            // of 0.5 gives 3.5, before the scatter of the start point is counted.
            const Vector2 expected = c.startPosition + (c.targetPosition - c.startPosition) * c.time;
            const Vector3 at = c.transform->localPosition();
            EXPECT_NEAR(at.x, expected.x, 1e-4f);
            EXPECT_NEAR(at.y, expected.y, 1e-4f);
            EXPECT_EQ(at.z, 0.0f);
            sawMidFlight = true;
        }
        // Notes a balance only when it differs from the last one, so the list length counts
        // distinct values and not frames.
        if (balances.empty() || balances.back() != money.amount()) balances.push_back(money.amount());
        EXPECT_EQ(Label(0), std::to_string(money.amount())) << "labels follow in the frame of the landing";
        EXPECT_EQ(Label(1), Label(0));
    }
    EXPECT_TRUE(sawMidFlight);
    EXPECT_EQ(money.amount(), 31);
    EXPECT_GT(balances.size(), 3u) << "the balance rises in steps as the icons land";
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(lead.transform.get(), nullptr) << "a landed icon's object is destroyed";
    Frame();
    EXPECT_EQ(world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<CoinMoverFinishEvent>>>().Count(), 0)
        << "landing events last one frame";
}

// A spending flies the other way: the icons leave the counter for the given point and carry nothing,
// neither when they land nor when the world ends with them in the air.
TEST_F(CoinRewardTest, SpentCoinsFlyOffTheCounterAndCreditNothing) {
    Start();
    // Starts from a balance above zero, so a wrong deduction would show as well as a wrong credit.
    money.amount(50);
    // The pass that lands everything comes first, so the second starts with no coins in the air
    // and leaves its own four flying.
    for (bool endWorldMidFlight : {false, true}) {
        SCOPED_TRACE(endWorldMidFlight ? "world ends mid-flight" : "all land");
        CoinsAddOfWorldCmd& cmd = world.Get<CoinsAddOfWorldCmd>(world.NewEntity());
        cmd.space = Space::CameraCanvas;
        cmd.position = Vector3(300, 400, 0);
        cmd.countCoins = 4;
        // This swaps the two ends of the flight: position becomes the landing point, and the
        // counter at (10, 20) becomes the start.
        cmd.fromCounter = true;
        Frame();
        ASSERT_EQ(Coins().size(), 4u);
        for (const CoinMoveComponent& c : Coins()) {
            EXPECT_EQ(c.targetPosition, Vector2(300, 400));
            EXPECT_LT(std::hypot(c.startPosition.x - 10, c.startPosition.y - 20),
                      CoinParticlesSystem::kScatterRadius + 1e-3f)
                << "starts at the counter";
        }
        if (endWorldMidFlight) {
            // The return value is the sum credited for coins still in the air, which is 0 here
            // because these carry no amount.
            EXPECT_EQ(CoinCollectSystem::CreditInFlight(world, money), 0);
        } else {
            for (int frame = 0; frame < 200 && !Coins().empty(); ++frame) Frame();
            EXPECT_TRUE(Coins().empty());
        }
        EXPECT_EQ(money.amount(), 50);
    }
}

// "Next" pressed while the coins fly: the world ends, and every share still in the air (or not
// yet spawned) is credited, once, so the whole reward is the player's.
TEST_F(CoinRewardTest, SharesStillInFlightWhenTheWorldEndsAreCredited) {
    Start();
    // The shares are 29 / 8 = 3 each, plus the remainder 5 on the first icon: 8 + 7 * 3 = 29.
    EcsWorldExtension::AddCoinsParticle(world, 29, Vector3(0, 0, 0), Space::CameraCanvas);
    for (int frame = 0; frame < 52; ++frame) Frame();  // about 1 s: some icons have landed
    const int32_t landed = money.amount();
    // Both bounds are needed: the rest of the test only means something when some shares have
    // landed and others are still flying.
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, 29);
    // An engine::Ref turns null once its object is destroyed, so the icon can be followed past the
    // end of its entity.
    const engine::Ref<GameObject> icon(&Coins().front().transform->gameObject());
    EcsWorldExtension::AddCoinsParticle(world, 7, Vector3(0, 0, 0), Space::CameraCanvas);  // never spawned
    // Destroying the systems credits what is left: the unlanded part of the 29, plus the 7 that
    // exist only as a command because no frame ran after it was added.
    systems.Destroy();
    EXPECT_EQ(money.amount(), 29 + 7);
    EXPECT_TRUE(Coins().empty());
    harness.Step();
    EXPECT_EQ(icon.get(), nullptr) << "a credited icon goes with its share";
    // A second call finds nothing to credit, since the first one took the coins and the waiting
    // command out of the world.
    EXPECT_EQ(CoinCollectSystem::CreditInFlight(world, money), 0);
    EXPECT_EQ(money.amount(), 36);
}

TEST_F(CoinRewardTest, LabelsAreRewrittenOnlyWhenTheBalanceChanged) {
    money.amount(40);
    money.isDirty = false;  // as loaded from a save
    Start();
    Frame();
    EXPECT_EQ(Label(0), "40") << "the init hook marks the balance dirty";
    EXPECT_FALSE(money.isDirty);

    // Text written past the system acts as a marker: any rewrite would replace it, even one with
    // the same balance.
    canvas->coinLabels[0]->text = "untouched";
    Frame();
    EXPECT_EQ(Label(0), "untouched") << "no change, no rewrite";

    // Taking 15 from 40 leaves 25 and must mark the balance as changed, because the collector is
    // not told of it in any other way.
    ASSERT_TRUE(money.TakeIfIsSufices(15));  // a change made elsewhere (a purchase)
    Frame();
    EXPECT_EQ(Label(0), "25");
    EXPECT_EQ(Label(1), "25");
}

TEST_F(CoinRewardTest, OnlyLandingsOfTheBalanceKindWithAPositiveSumAreCredited) {
    struct Case {
        std::vector<CoinMoverFinishEvent> landed;  // {amount, id}
        int32_t credited;
    };
    // Kind 0 is the one that pays into the balance, and the frame's events are summed before the
    // sign is judged. {5, 2} of kind 0 credits 7 and skips the 3 of kind 1; -4 + 2 is below zero
    // and credits nothing; -1 + 3 credits 2.
    const Case cases[] = {
        {{{5, 0}, {3, 1}, {2, 0}}, 7}, {{{4, 1}}, 0},          {{{0, 0}}, 0},
        {{{-4, 0}, {2, 0}}, 0},        {{{-1, 0}, {3, 0}}, 2},
    };
    Start(false);  // the collector alone: nothing clears the events for it
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        for (const CoinMoverFinishEvent& e : c.landed) world.Get<CoinMoverFinishEvent>(world.NewEntity()) = e;
        const int32_t before = money.amount();
        canvas->coinLabels[0]->text = "untouched";
        Frame();
        EXPECT_EQ(money.amount(), before + c.credited);
        EXPECT_EQ(Label(0), c.credited > 0 ? std::to_string(money.amount()) : "untouched");
        // Events left in the world would be added again in the next row.
        world.RemoveAll<CoinMoverFinishEvent>();
    }
}

TEST_F(CoinRewardTest, AScenePointStartsWhereTheUiCameraSeesTheMainCamerasView) {
    // Same lens, the UI camera 5 units to the right: the point lands 5 units further right.
    auto camera = [](const char* name, Vector3 at) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetPosition(at);
        return object->AddComponent<engine::Camera>();
    };
    view->mainCamera = camera("Main", Vector3(0, 0, -10));
    view->uiCamera = camera("Ui", Vector3(5, 0, -10));
    Start();
    // The main camera at x = 0 sees the point at x = 1. The UI camera sits at x = 5, so the same
    // place in its view is 5 + 1 = 6, with y still 2.
    EcsWorldExtension::AddCoinsParticle(world, 8, Vector3(1, 2, 0), Space::World);
    Frame();
    const std::vector<CoinMoveComponent> coins = Coins();
    ASSERT_EQ(coins.size(), 8u);
    for (const CoinMoveComponent& c : coins)
        EXPECT_LE(glm::length(c.startPosition - Vector2(6, 2)), 0.5f + 1e-3f);
}

TEST_F(CoinRewardTest, AKindWithoutTemplateOrTargetIsReportedAndSpawnsNothing) {
    Start();
    CoinsAddOfWorldCmd& cmd = world.Get<CoinsAddOfWorldCmd>(world.NewEntity());
    cmd.amount = 12;
    cmd.countCoins = 8;
    // Kinds 0 and 1 are set up, so 2 is the first index past both lists.
    cmd.id = 2;
    Frame();
    EXPECT_TRUE(Coins().empty());
    EXPECT_TRUE(harness.log().Contains("CoinParticlesSystem: coin kind 2 has no icon template or target"));
    // The command is removed although it spawned nothing, so it does not stay behind to be handled
    // again in later frames.
    EXPECT_EQ(world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<CoinsAddOfWorldCmd>>>().Count(), 0);
}

}  // namespace
}  // namespace Client

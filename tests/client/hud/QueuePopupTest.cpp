// The launch-queue widget and the stand-alone cooldown bar, driven by a slingshot entity whose
// reload the test sets by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/components/EconomyComponents.h"
#include "client/components/HudComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/services/PlayerSaves.h"
#include "client/systems/UiSlingshotCooldownSystem.h"
#include "client/systems/UiSlingshotQueuePopupSystem.h"
#include "client/view/CanvasView.h"
#include "client/view/SlingshotQueuePopup.h"
#include "client/view/SlingshotView.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"

namespace Client {
namespace {

using engine::GameObject;

// Runs the cooldown and queue-popup systems on one slingshot entity and checks the icons, grey
// state and bars they write. The fixture builds a launch list of five entries, a hidden popup with
// three slots and a slingshot view with a 2 s cooldown. Tests call AddSlingshot first, then change
// queueId or the reload component and run the systems again. No system here counts the reload
// down, so the time left is exactly what a test sets.
class QueuePopupTest : public ::testing::Test {
protected:
    static constexpr int kListLength = 5;

    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        auto experience = std::make_shared<PlayerExperienceConfig>();
        for (int i = 0; i < kListLength; ++i) {
            auto item = std::make_shared<PlayerLockItemConfig>();
            item->slingshotQueueSprite = SpriteRef(i);
            experience->lockItems.emplace_back("item" + std::to_string(i), item);
        }
        config.playerExperience = {"experience", experience};
        // Every entry starts unlocked; a test that needs a shorter queue lowers this count.
        playerSaves.openUnitsCount = kListLength;

        popup = GameObject::Create("QueuePopup")->AddComponent<SlingshotQueuePopup>();
        for (int i = 0; i < 3; ++i)
            popup->slotIcons.emplace_back(GameObject::Create("Slot")->AddComponent<engine::Image>());
        popup->barImage = GameObject::Create("Bar")->AddComponent<engine::Image>();
        // Starts hidden, so an active popup later proves that the system showed it.
        popup->gameObject().SetActive(false);
        slingshotView = GameObject::Create("Slingshot")->AddComponent<SlingshotView>();
        // The full reload time against which the bars measure the time left.
        slingshotView->cooldownDuration = 2;
        canvas = GameObject::Create("Canvas")->AddComponent<CanvasView>();
        canvas->slingshotBarImage = GameObject::Create("CooldownBar")->AddComponent<engine::Image>();

        systems.Add<UiSlingshotCooldownSystem>().Add<UiSlingshotQueuePopupSystem>();
        systems.Inject(playerSaves).Inject(config).Inject(*canvas);
        systems.Init();
        popupEntity = world.NewEntity();
        world.Get<UiSlingshotQueuePopup>(popupEntity).Init(&popup->gameObject());
    }

    // Sprites are told apart by their asset path, "sprite<i>" for launch-list entry i.
    static engine::AssetRef<engine::Sprite> SpriteRef(int i) {
        // The sprite itself is empty, because the tests compare only paths.
        return {"sprite" + std::to_string(i), std::make_shared<engine::Sprite>()};
    }
    std::vector<std::string> Slots() const {
        std::vector<std::string> paths;
        for (const auto& icon : popup->slotIcons) paths.push_back(icon->sprite.path());
        return paths;
    }
    Slingshot& AddSlingshot(int queueId, float reloadLeft) {
        // Stored in the fixture before SetReload is called, since that works on slingshotEntity.
        slingshotEntity = world.NewEntity();
        Slingshot& slingshot = world.Get<Slingshot>(slingshotEntity);
        slingshot.Init(slingshotView);
        slingshot.queueId = queueId;
        SetReload(reloadLeft);
        return slingshot;
    }
    // A positive time left means reloading, 0 or less charged.
    void SetReload(float left) {
        // Charged is the absence of the component, not a timer of 0. The removal also runs on a
        // slingshot that never had one, as after AddSlingshot(0, 0).
        if (left > 0)
            world.Get<SlingshotReload>(slingshotEntity).timer = left;
        else
            world.Del<SlingshotReload>(slingshotEntity);
    }
    bool FirstIconGrey() const { return popup->slotIcons[0]->isGreyscale(); }

    engine::TestHarness harness{0.02};
    engine::ecs::World world;
    engine::ecs::Systems systems{world};
    Config config;
    PlayerSaves playerSaves;
    SlingshotQueuePopup* popup = nullptr;
    SlingshotView* slingshotView = nullptr;
    CanvasView* canvas = nullptr;
    int popupEntity = -1;
    int slingshotEntity = -1;
};

TEST_F(QueuePopupTest, SlotsShowTheLoadedEntryAndTheTwoAfterIt) {
    struct Case {
        int unlocked;
        int queueId;
        std::vector<std::string> slots;
    };
    // Slot i shows entry (queueId + i) modulo the smaller of the unlocked count and the list
    // length. With 5 unlocked and queueId 3 that gives 3, 4 and 0; with one unlocked, all three
    // slots repeat entry 0.
    const Case cases[] = {
        {5, 3, {"sprite3", "sprite4", "sprite0"}},
        {2, 1, {"sprite1", "sprite0", "sprite1"}},
        {1, 0, {"sprite0", "sprite0", "sprite0"}},
        {9, 4, {"sprite4", "sprite0", "sprite1"}},  // more unlocked than listed: the list length counts
    };
    Slingshot& slingshot = AddSlingshot(0, 0);
    for (const Case& c : cases) {
        playerSaves.openUnitsCount = c.unlocked;
        slingshot.queueId = c.queueId;
        // No queue entry has the id -1, so each case starts with a redraw whatever the case before
        // it left cached.
        world.Get<UiSlingshotQueuePopup>(popupEntity).cachedQueueId = -1;
        systems.Run();
        EXPECT_EQ(Slots(), c.slots) << c.unlocked << " unlocked, queueId " << c.queueId;
    }
}

TEST_F(QueuePopupTest, IconsAreRedrawnOnlyWhenTheQueueMoves) {
    Slingshot& slingshot = AddSlingshot(1, 0);
    systems.Run();
    EXPECT_TRUE(popup->gameObject().activeSelf());
    ASSERT_EQ(Slots(), (std::vector<std::string>{"sprite1", "sprite2", "sprite3"}));

    popup->slotIcons[1]->sprite = SpriteRef(9);  // a mark: any redraw replaces it
    systems.Run();
    // The mark survives a run with the same queueId, so the icons were not assigned again.
    EXPECT_EQ(popup->slotIcons[1]->sprite.path(), "sprite9");

    slingshot.queueId = 2;
    systems.Run();
    // The mark in the middle slot is gone, which shows that a new queueId redraws the slots.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"sprite2", "sprite3", "sprite4"}));
}

TEST_F(QueuePopupTest, FirstIconIsGreyAndTheBarFillsWhileReloading) {
    struct Step {
        float reloadLeft;  // seconds of the 2 s reload; 0: charged
        bool grey;
        float bar;
    };
    AddSlingshot(0, 2);
    // The bar is 1 - left / 2, so 1.5 s left gives 0.25. The second charged step checks that the
    // look holds with no change, and the last one that a new reload turns the icon grey and
    // empties the bar again.
    for (const Step s : {Step{2, true, 0}, Step{1.5f, true, 0.25f}, Step{0.5f, true, 0.75f},
                         Step{0, false, 1}, Step{0, false, 1}, Step{2, true, 0}}) {
        SetReload(s.reloadLeft);
        systems.Run();
        EXPECT_EQ(FirstIconGrey(), s.grey) << "reload left " << s.reloadLeft;
        EXPECT_FLOAT_EQ(popup->barImage->fillAmount, s.bar) << "reload left " << s.reloadLeft;
        // This test never creates a UiSlingshotCooldown entity, so the stand-alone bar keeps its
        // starting fill while the popup's own bar moves.
        EXPECT_FLOAT_EQ(canvas->slingshotBarImage->fillAmount, 1.0f) << "no cooldown-bar entity";
    }
}

TEST_F(QueuePopupTest, SlingshotThatStartsChargedKeepsTheIconsLook) {
    // No reload has run, so the icon and bar must be right without a change from reloading to
    // charged.
    AddSlingshot(0, 0);
    systems.Run();
    EXPECT_FALSE(FirstIconGrey());
    EXPECT_FLOAT_EQ(popup->barImage->fillAmount, 1.0f);
}

TEST_F(QueuePopupTest, DiactivateHidesTheWidgetAndRemovesItsEntityInTheSameFrame) {
    AddSlingshot(0, 1);
    systems.Run();
    ASSERT_TRUE(popup->gameObject().activeSelf());

    // Get adds the component when the entity lacks it, so this line alone requests the close.
    world.Get<Diactivate>(popupEntity);
    systems.Run();
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // A single run both hides the object and removes the entity; the slingshot it displayed must
    // survive.
    EXPECT_EQ(world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<UiSlingshotQueuePopup>>>().Count(), 0);
    EXPECT_TRUE(world.IsEntityAlive(slingshotEntity));
}

TEST_F(QueuePopupTest, StandAloneCooldownBarFollowsTheReload) {
    // The stand-alone bar is driven only while such an entity exists. It is added before any
    // slingshot to cover the empty case.
    world.Get<UiSlingshotCooldown>(world.NewEntity());
    systems.Run();
    EXPECT_FLOAT_EQ(canvas->slingshotBarImage->fillAmount, 0.0f) << "empty without a slingshot";
    AddSlingshot(0, 0.5f);
    systems.Run();
    // 0.5 s left of 2 s is a quarter, so three quarters are filled.
    EXPECT_FLOAT_EQ(canvas->slingshotBarImage->fillAmount, 0.75f);
    SetReload(0);
    systems.Run();
    // With the reload component gone the slingshot counts as charged and the bar is full, unlike
    // the empty bar when there is no slingshot at all.
    EXPECT_FLOAT_EQ(canvas->slingshotBarImage->fillAmount, 1.0f);
}

}  // namespace
}  // namespace Client

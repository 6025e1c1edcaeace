// The economy in a real level scene: the coin flight and the upgrade panel are wired, a reward
// flies to the counter and is credited, and a click on an upgrade button buys it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/components/EconomyComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "client/view/UiUpgradePopupView.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

// Checks the economy in a real level, with the scene's own views and the save service in place of
// hand-built ones. The fixture enters the level and runs one frame before it looks up the service.
// Each test first asserts that the scene's references are set, then adds a command or click to the
// level's world, steps the harness and compares the saved balance with what the canvas shows.
class LevelEconomyTest : public gstest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        EnterScene("levels/Level01");
        harness->Step();
        // The pointer is borrowed from the service registry, so the fixture does not delete it.
        save = Vortell::Service<SaveService>::Get(false);
        ASSERT_NE(save, nullptr);
    }
    SaveService* save = nullptr;
};

TEST_F(LevelEconomyTest, ARewardFliesToTheCounterAndIsCreditedWhenItLands) {
    CoinPartilcesView* flight = startup->sceneData->coinPartilcesView.get();
    ASSERT_NE(flight, nullptr);
    ASSERT_TRUE(flight->parent);
    // The list sizes are asserted before the elements are read, so a badly wired scene ends the
    // test here and not in an index out of range.
    ASSERT_EQ(flight->prefabs.size(), 1u);
    ASSERT_EQ(flight->targetPositions.size(), 1u);
    ASSERT_TRUE(flight->prefabs[0] && flight->targetPositions[0]);

    canvas = startup->canvasView.get();
    // The later checks are relative to this balance, so the test does not depend on what the save
    // starts with.
    const int32_t before = save->moneyService->amount();
    EXPECT_EQ(canvas->coinLabels[0]->text, std::to_string(before));
    EcsWorldExtension::AddCoinsParticle(world(), 25, engine::Vector3(540, 1100, 0),
                                        CoinsAddOfWorldCmd::Space::CameraCanvas);
    harness->Step();
    // One step turns the reward of 25 into eight icons under the flight's parent.
    EXPECT_EQ(flight->parent->childCount(), 8);
    harness->StepSeconds(1.5);
    EXPECT_EQ(save->moneyService->amount(), before + 25);
    EXPECT_EQ(canvas->coinLabels[0]->text, std::to_string(before + 25));
    harness->Step();
    EXPECT_EQ(flight->parent->childCount(), 0) << "landed icons are gone";
}

TEST_F(LevelEconomyTest, TheUpgradePanelIsWiredAndItsButtonsBuy) {
    canvas = startup->canvasView.get();
    UpgradePopup* panel = canvas->upgradePopup->GetComponent<UpgradePopup>();
    ASSERT_NE(panel, nullptr);
    // Buttons and slots are parallel lists, and the upgrade id 0 to 2 is the index into both.
    ASSERT_EQ(panel->buttons.size(), 3u);
    ASSERT_EQ(panel->slots.size(), 3u);
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(panel->buttons[id]);
        EXPECT_FALSE(panel->buttons[id]->graphics.empty());
        EXPECT_TRUE(panel->buttons[id]->grayscaleMaterial);
        const UpgradePopupSlot* slot = panel->GetSlot(id);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->buttonObject && slot->buttonMoneyState && slot->buttonMaxLevelState &&
                    slot->buttonRewardedAdState && slot->moneyLabel && slot->levelLabel);
    }

    using PopupFilter = engine::ecs::Filter<engine::ecs::Inc<UiUpgradePopup>>;
    if (world().GetFilter<PopupFilter>().Count() == 0)  // the lobby may have opened it already
        world().Get<UiUpgradePopup>(world().NewEntity());
    save->moneyService->amount(1000);
    harness->Step();
    // The click is sent as an event that names the widget, so no pointer position or hit test is
    // involved.
    world().Get<engine::ecs::UiClickEvent>(world().NewEntity()).widgetName = "upgrade.hp";
    harness->Step();
    // The cost is computed only if exactly one level was bought, and is -1 otherwise. With the
    // purchase it is 1000 - 940 = 60.
    const int32_t cost = save->upgradeSaves->hpLevel == 1 ? 1000 - save->moneyService->amount() : -1;
    EXPECT_EQ(save->upgradeSaves->hpLevel, 1);
    EXPECT_EQ(cost, 60);
    // The label shows the stored level plus one: hpLevel 1 reads as level 2.
    EXPECT_EQ(panel->GetSlot(1)->levelLabel->text, "等级 2");
    EXPECT_EQ(canvas->coinLabels[0]->text, "940") << "the purchase shows in the same frame";
}

}  // namespace
}  // namespace Client

// The battle HUD of a real level scene through the level pipeline: the generated widget is wired
// for the queue system, and a slingshot's reload and queue show in it until Diactivate closes it.
#include <gtest/gtest.h>

#include <memory>

#include "client/components/EconomyComponents.h"
#include "client/components/HudComponents.h"
#include "client/components/SlingshotComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "client/view/SlingshotQueuePopup.h"
#include "engine/app/TestHarness.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using LevelHudTest = gstest::LevelFixture;

TEST_F(LevelHudTest, QueueWidgetOfTheGeneratedCanvasFollowsTheSlingshot) {
    EnterScene("levels/Level01");
    harness->Step();
    ASSERT_TRUE(canvas->slingshotQueuePopup);
    auto* popup = canvas->slingshotQueuePopup->GetComponent<SlingshotQueuePopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->slotIcons.size(), 3u);
    ASSERT_TRUE(popup->slotIcons[0] && popup->slotIcons[1] && popup->slotIcons[2] && popup->barImage);
    ASSERT_FALSE(canvas->slingshotQueuePopup->activeSelf());

    // A new save unlocks two entries (the soldier and the arrow volley); the slingshot reloads.
    engine::ecs::World& world = *startup->world();
    const int popupEntity = world.NewEntity();
    world.Get<UiSlingshotQueuePopup>(popupEntity).Init(canvas->slingshotQueuePopup.get());
    const int slingshot = world.NewEntity();
    world.Get<Slingshot>(slingshot).queueId = 1;
    world.Get<SlingshotReload>(slingshot).timer = 100;  // long enough to stay reloading
    harness->Step();
    EXPECT_TRUE(canvas->slingshotQueuePopup->activeSelf());
    EXPECT_EQ(popup->slotIcons[0]->sprite.path(), "sprites/items/ArrowVolley.json");
    EXPECT_EQ(popup->slotIcons[1]->sprite.path(), "sprites/items/Soldier.json");
    EXPECT_EQ(popup->slotIcons[2]->sprite.path(), "sprites/items/ArrowVolley.json");
    EXPECT_TRUE(popup->slotIcons[0]->isGreyscale());

    world.Get<Diactivate>(popupEntity);
    harness->Step();
    EXPECT_FALSE(canvas->slingshotQueuePopup->activeSelf());
    EXPECT_FALSE(world.IsEntityAlive(popupEntity));
}

}  // namespace
}  // namespace Client

// The door-health bar: where the fill lands for a given health, and that the bar is written only
// when the door's health changes.
#include <gtest/gtest.h>

#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/HudComponents.h"
#include "client/systems/UiProgressBarSystem.h"
#include "client/view/CanvasView.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"

namespace Client {
namespace {

using engine::GameObject;

// Runs the progress-bar system on a hand-made door and reads the fill amount it writes to the
// image. The fixture gives the bar a range of 0.1 to 0.9 and adds the UiProgressBar entity, but no
// door; tests add one with AddDoor and change its health between runs. Values planted in the image
// show whether a run wrote to it.
class DoorBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        canvas->gameScreen = GameObject::Create("GameScreen")->AddComponent<GameScreen>();
        bar = GameObject::Create("DoorBar")->AddComponent<ProgressBar>();
        image = GameObject::Create("Fill")->AddComponent<engine::Image>();
        bar->barImage = image;
        bar->fillAmountMin = 0.1f;
        bar->fillAmountMax = 0.9f;
        canvas->gameScreen->progressBar = bar;
        systems.Add<UiProgressBarSystem>().Inject(*canvas);
        systems.Init();
        world.Get<UiProgressBar>(world.NewEntity());
    }
    // The returned reference points at the stored component, so writing cur through it is what the
    // next run sees.
    Health& AddDoor(int32_t max, int32_t cur) {
        const int door = world.NewEntity();
        world.Get<Door>(door);
        Health& health = world.Get<Health>(door);
        health = Health{max, cur};
        return health;
    }

    engine::TestHarness harness{0.02};
    engine::ecs::World world;
    engine::ecs::Systems systems{world};
    CanvasView* canvas = nullptr;
    ProgressBar* bar = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(DoorBarTest, FillMapsHealthIntoTheBarsRange) {
    struct Case {
        int32_t cur;
        float fill;
    };
    Health& health = AddDoor(100, 100);
    // The fill is 0.1 + 0.8 * cur / max, so 50 of 100 gives 0.5. The last case checks that the bar
    // also rises again.
    for (const Case c : {Case{100, 0.9f}, Case{50, 0.5f}, Case{0, 0.1f}, Case{100, 0.9f}}) {
        health.cur = c.cur;
        systems.Run();
        EXPECT_FLOAT_EQ(image->fillAmount, c.fill) << "health " << c.cur;
    }
}

TEST_F(DoorBarTest, BarIsRewrittenOnlyWhenTheHealthChanges) {
    systems.Run();
    EXPECT_FLOAT_EQ(image->fillAmount, 1.0f) << "no door yet: the bar is left alone";

    Health& health = AddDoor(200, 200);
    systems.Run();
    EXPECT_FLOAT_EQ(image->fillAmount, 0.9f);

    // A health ratio from 0 to 1 cannot map to -1, so the mark cannot be mistaken for a written
    // value.
    image->fillAmount = -1;  // a mark: any rewrite replaces it
    systems.Run();
    EXPECT_FLOAT_EQ(image->fillAmount, -1.0f);

    health.cur = 150;
    systems.Run();
    // 150 of 200 is 0.75, and 0.1 + 0.8 * 0.75 is 0.7.
    EXPECT_FLOAT_EQ(image->fillAmount, 0.7f);
}

TEST_F(DoorBarTest, MissingBarViewIsSkipped) {
    canvas->gameScreen->progressBar = nullptr;
    AddDoor(100, 40);
    systems.Run();  // must not touch anything
    canvas->gameScreen = nullptr;
    // The health changes again so that this run has something new to show, and unchanged health
    // cannot be why the image keeps its value.
    world.Get<Health>(world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<Door, Health>>>().Entity(0)).cur =
        30;
    systems.Run();
    EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);
}

}  // namespace
}  // namespace Client

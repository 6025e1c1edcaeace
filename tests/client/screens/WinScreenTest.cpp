// The win screen view on hand-built objects: layouts by id, reward points with an out-of-range id,
// and the bar routine that ends on its end value and can be restarted.
#include <gtest/gtest.h>

#include "client/view/WinScreen.h"
#include "engine/app/TestHarness.h"
#include "engine/scene/GameObject.h"

namespace Client {
namespace {

using engine::GameObject;

GameObject* Child(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform());
    return child;
}

class WinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        GameObject* root = GameObject::Create("WinScreen");
        screen = root->AddComponent<WinScreen>();
        screen->state1 = Child(*root, "State1");
        screen->state2 = Child(*root, "State2");
        screen->rewardsPoint.emplace_back(&Child(*root, "Point0")->transform());
        screen->barImage = Child(*root, "Bar")->AddComponent<engine::Image>();
    }

    engine::TestHarness harness{0.1};
    WinScreen* screen = nullptr;
};

TEST_F(WinScreenTest, LayoutsAndRewardPointsByIdWithBadIdsReported) {
    const struct {
        int id;
        bool state1, state2;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const auto& c : cases) {
        screen->SetState(c.id);
        EXPECT_EQ(screen->state1->activeSelf(), c.state1) << c.id;
        EXPECT_EQ(screen->state2->activeSelf(), c.state2) << c.id;
    }
    EXPECT_EQ(screen->GetRewardPoint(0), screen->rewardsPoint[0].get());
    EXPECT_EQ(screen->GetRewardPoint(1), nullptr);
    EXPECT_EQ(screen->GetRewardPoint(-1), nullptr);
    EXPECT_EQ(harness.log().Count("WinScreen.GetRewardPoint: no reward point"), 2);
}

TEST_F(WinScreenTest, BarFillsLinearlyInOneAndAHalfSecondsAndARestartBeginsAgain) {
    harness.Step();  // a frame time for the first step
    screen->BarProcessStart(0.2f, 1.0f);
    const float first = screen->barImage->fillAmount;  // the first step runs at once
    EXPECT_GT(first, 0.2f);
    EXPECT_LT(first, 0.3f);
    harness.Step(7);
    EXPECT_NEAR(screen->barImage->fillAmount, 0.2f + 0.8f * 0.8f / 1.5f, 0.06f);
    harness.Step(20);
    EXPECT_FLOAT_EQ(screen->barImage->fillAmount, 1.0f);

    screen->BarProcessStart(0.0f, 0.5f);
    harness.Step(3);
    EXPECT_LT(screen->barImage->fillAmount, 0.5f);
    screen->barImage->fillAmount = 0.9f;  // a stopped routine writes nothing more
    screen->gameObject().SetActive(false);
    harness.Step(20);
    EXPECT_FLOAT_EQ(screen->barImage->fillAmount, 0.9f);
}

}  // namespace
}  // namespace Client

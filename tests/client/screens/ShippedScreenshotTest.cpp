// What a player sees of the shipped first level, entered from the first scene and rendered
// offscreen at 540 x 960 (the 1080 x 1920 canvas at half size): a health bar over a unit once it
// is hurt that empties from the left and goes when it dies; reward coins that burst from the
// win screen's coin icon and fly to the coin counter; a first-shot hint that is gone from the
// screen once the battle is won, and a win panel that lets nothing of the battle show through.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/components/BattleEvents.h"
#include "client/components/EconomyComponents.h"
#include "client/components/ProjectileComponents.h"
#include "client/components/UiComponents.h"
#include "client/view/CharacterView.h"
#include "client/view/CoinPartilcesView.h"
#include "client/view/HealthBar_InstanceCanvas.h"
#include "client/view/SlingshotView.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/CanvasLayout.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr float kCanvasScale = 0.5f;  // window pixels per canvas unit

class ShippedScreenshotTest : public gstest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::Screen::SetSize(kWidth, kHeight);
        engine::RenderOptions::Get().forceGraphics = true;
        EnterFromFirstScene(0);
        auto* render = engine::EngineModules::Get<engine::RenderModule>();
        if (render == nullptr || !render->hasGraphics())
            GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
    }
    void TearDown() override {
        LevelFixture::TearDown();  // ends the harness, drops the modules
        engine::RenderOptions::Get().forceGraphics = false;
    }

    engine::Bitmap Shot() { return engine::Screenshot::Capture(kWidth, kHeight); }
    // Window pixel (origin bottom-left) to the image, rows top to bottom.
    static engine::Rgba8 Pixel(const engine::Bitmap& b, engine::Vector2 p) {
        return b.At(static_cast<int>(p.x), b.height() - 1 - static_cast<int>(p.y));
    }
    static engine::Vector2 OnScreen(const engine::Vector3& world) {
        const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    static engine::Vector2 CanvasPixel(const engine::Transform& widget) {
        const engine::Vector3 p = engine::CanvasPosition(widget);
        return {p.x * kCanvasScale, p.y * kCanvasScale};
    }
    // Pixels of the coin icons' gold within `radius` window pixels of `centre`.
    static int GoldPixels(const engine::Bitmap& b, engine::Vector2 centre, float radius) {
        int n = 0;
        for (float y = centre.y - radius; y <= centre.y + radius; y += 1)
            for (float x = centre.x - radius; x <= centre.x + radius; x += 1) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const engine::Rgba8 c = Pixel(b, {x, y});
                n += c.r > 200 && c.g > 150 && c.b < 110;
            }
        return n;
    }
    CharacterView* FirstEnemy() {
        for (const auto& t : service().teamBTransforms)
            if (t) return t->gameObject().GetComponent<CharacterView>();
        return nullptr;
    }
    static bool Reddish(engine::Rgba8 c) { return c.r > 150 && c.g < 110 && c.b < 110; }
};

TEST_F(ShippedScreenshotTest, AHurtUnitShowsAHealthBarThatFollowsItsHealthAndGoesAtDeath) {
    StartBattle();
    CharacterView* enemy = nullptr;
    for (int frame = 0; frame < 400 && enemy == nullptr; ++frame) {
        harness->Step();
        enemy = FirstEnemy();
    }
    ASSERT_NE(enemy, nullptr) << "no enemy came out of the wave point";
    ASSERT_TRUE(enemy->healthBar);
    HealthBar_InstanceCanvas& bar = *enemy->healthBar;
    harness->Step(60);  // walking in towards the gate
    int entity = -1;
    ASSERT_TRUE(enemy->ecsEntity.Unpack(world(), entity));

    // Unhurt: no bar. Hurt by a tenth: the bar over the head is the enemy's red from end to end.
    const engine::Transform& barT = bar.transform();
    const engine::Vector3 right = engine::Camera::main()->transform().right();
    EXPECT_FALSE(bar.gameObject().activeInHierarchy());
    engine::Bitmap shot = Shot();
    EXPECT_FALSE(Reddish(Pixel(shot, OnScreen(barT.position()))));
    world().Get<Damage>(entity).amount = world().Get<Health>(entity).max / 20;
    harness->Step();
    ASSERT_TRUE(bar.gameObject().activeInHierarchy());
    shot = Shot();
    EXPECT_GT(OnScreen(barT.position()).y, OnScreen(enemy->transform().position()).y + 10)
        << "above the unit";
    EXPECT_TRUE(Reddish(Pixel(shot, OnScreen(barT.position() - right * 0.35f))));
    EXPECT_TRUE(Reddish(Pixel(shot, OnScreen(barT.position() + right * 0.35f))));

    // Half its health gone: red on the left, the dark track on the right.
    world().Get<Damage>(entity).amount =
        world().Get<Health>(entity).max / 2 - world().Get<Health>(entity).max / 20;
    harness->Step();
    EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.02f);
    shot = Shot();
    const engine::Rgba8 left = Pixel(shot, OnScreen(barT.position() - right * 0.35f));
    const engine::Rgba8 empty = Pixel(shot, OnScreen(barT.position() + right * 0.35f));
    EXPECT_TRUE(Reddish(left));
    EXPECT_LT(empty.r, 90) << "the emptied part shows the track";

    // The killing blow: the corpse lies there a while, without a bar.
    const engine::Vector3 last = barT.position();
    world().Get<Damage>(entity).amount = 1000;
    harness->Step();
    EXPECT_FALSE(bar.gameObject().activeInHierarchy());
    shot = Shot();
    EXPECT_FALSE(Reddish(Pixel(shot, OnScreen(last))));
}

TEST_F(ShippedScreenshotTest, RewardCoinsBurstFromTheWinScreensCoinIconAndFlyToTheCounter) {
    StartBattle();
    game().SetState(Game::State::Win);  // as the debug key does
    harness->Step();                    // the win screen's entry posts the reward and spawns the coins
    ASSERT_TRUE(canvas->winScreen->gameObject().activeSelf());
    const int layout = canvas->winScreen->state2->activeSelf() ? 1 : 0;
    const engine::Transform* icon = canvas->winScreen->GetRewardPoint(layout);
    ASSERT_NE(icon, nullptr);
    const engine::Vector3 start = engine::CanvasPosition(*icon);
    const CoinPartilcesView* flight = engine::FindObjectOfType<CoinPartilcesView>();
    ASSERT_TRUE(flight != nullptr && !flight->targetPositions.empty());
    const engine::Vector3 counter = engine::CanvasPosition(*flight->targetPositions[0]);
    auto& coins = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<CoinMoveComponent>>>();
    ASSERT_EQ(coins.Count(), 8);
    for (int i = 0; i < coins.Count(); ++i) {
        const CoinMoveComponent& coin = world().Get<CoinMoveComponent>(coins.Entity(i));
        EXPECT_LE(glm::distance(coin.startPosition, engine::Vector2(start)), 0.51f);
        EXPECT_LE(glm::distance(coin.targetPosition, engine::Vector2(counter)), 1e-3f);
    }
    // The counter is the top bar's coin icon, the start the win panel's: both where they are drawn.
    EXPECT_GT(counter.y, 1700);
    EXPECT_GT(start.y, 700);
    EXPECT_LT(start.y, 1300);

    // Half a second into the flight: coins between the two icons, none in the bottom-left corner.
    harness->StepSeconds(0.5);
    const engine::Bitmap shot = Shot();
    const engine::Vector2 from = CanvasPixel(*icon), to{counter.x * kCanvasScale, counter.y * kCanvasScale};
    int onTheWay = 0;
    for (float t = 0.15f; t <= 0.85f; t += 0.05f) onTheWay += GoldPixels(shot, from + (to - from) * t, 12);
    EXPECT_GT(onTheWay, 40);
    EXPECT_EQ(GoldPixels(shot, {40, 40}, 40), 0);
}

TEST_F(ShippedScreenshotTest, TheFirstShotHintIsGoneOnTheWinScreenAndNothingShowsThroughIt) {
    StartBattle();
    harness->StepSeconds(3.5);  // no launch: the hint is up
    engine::GameObject& hint = *canvas->gameHelpPopup;
    ASSERT_TRUE(hint.activeInHierarchy());
    const auto rect = engine::CanvasRectOf(hint.transform());
    ASSERT_TRUE(rect.has_value());
    // White pixels (the hint's text and arrow) inside the hint's rect.
    auto whitePixels = [&](const engine::Bitmap& b) {
        int n = 0;
        for (float y = rect->min.y; y < rect->max().y; y += 2)
            for (float x = rect->min.x; x < rect->max().x; x += 2) {
                const engine::Rgba8 c = Pixel(b, {x * kCanvasScale, y * kCanvasScale});
                n += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return n;
    };
    engine::Bitmap shot = Shot();
    EXPECT_GT(whitePixels(shot), 100) << "the hint is drawn";

    Post<EnemyAllDeadEvent>();  // the battle is won
    harness->Step(2);
    ASSERT_EQ(game().state, Game::State::Win);
    EXPECT_EQ(Count<UiGameHelper>(), 1) << "the hint lives until the first launch";
    EXPECT_FALSE(hint.activeInHierarchy()) << "but not on screen: it went with the battle's screen";
    harness->StepSeconds(3.0);  // the win effects have settled
    shot = Shot();
    EXPECT_EQ(whitePixels(shot), 0);
    // The opaque win panel shows its own colour in its margins, whatever is behind it.
    const engine::GameObject* panel = canvas->winScreen->transform().Find("Panel") != nullptr
                                          ? &canvas->winScreen->transform().Find("Panel")->gameObject()
                                          : nullptr;
    ASSERT_NE(panel, nullptr);
    const engine::Vector2 centre = CanvasPixel(panel->transform());
    for (float dx : {-195.0f, -185.0f, 185.0f, 195.0f}) {
        const engine::Rgba8 c = Pixel(shot, centre + engine::Vector2(dx, 0));
        EXPECT_NEAR(c.r, 26, 4) << dx;
        EXPECT_NEAR(c.g, 31, 4) << dx;
        EXPECT_NEAR(c.b, 46, 4) << dx;
    }
}

// An arrow in flight across the field, 14 m out (below the level-group popup), is seen: its shaft, head and
// trail change a stretch of the picture at least 4 pixels thick along its path. The lobby keeps the rest of
// the picture still.
TEST_F(ShippedScreenshotTest, AnArrowInFlightStandsOutAcrossTheField) {
    const SlingshotView* sling = engine::FindObjectOfType<SlingshotView>(true);
    ASSERT_NE(sling, nullptr);
    harness->Step(5);
    const engine::Bitmap before = Shot();
    const engine::Transform& eye = engine::Camera::main()->transform();
    const engine::Vector3 start = eye.position() + eye.forward() * 14.0f - eye.right() * 4.0f;
    Arrow& arrow = world().Get<Arrow>(world().NewEntity());
    arrow.Init(start, eye.right() * 20.0f, 0, sling->arrowConfig);
    arrow.useGravity = false;
    harness->Step(10);  // 0.2 s: 4 m across
    const engine::Bitmap after = Shot();
    std::filesystem::create_directories(GS_SCREENSHOT_DIR);
    engine::Screenshot::Save(std::string(GS_SCREENSHOT_DIR) + "/arrow_in_flight.png", kWidth, kHeight);
    // Changed pixels per column over the 4 m the arrow flew, on screen.
    const engine::Vector2 a = OnScreen(start), b = OnScreen(start + eye.right() * 4.0f);
    int columns = 0, changed = 0;
    for (int x = static_cast<int>(a.x) + 4; x < static_cast<int>(b.x) - 4; ++x, ++columns)
        for (int y = 0; y < kHeight; ++y) {
            const engine::Rgba8 p = Pixel(before, {static_cast<float>(x), static_cast<float>(y)});
            const engine::Rgba8 q = Pixel(after, {static_cast<float>(x), static_cast<float>(y)});
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    ASSERT_GT(columns, 20);
    std::printf("arrow: %.1f changed pixels a column over %d columns\n",
                static_cast<double>(changed) / columns, columns);
    EXPECT_GE(static_cast<float>(changed) / static_cast<float>(columns), 4.0f);
}

}  // namespace
}  // namespace Client

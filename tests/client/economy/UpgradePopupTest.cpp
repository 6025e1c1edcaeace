// The upgrade popup over a hand-built panel: what a new save shows, buying with coins (all or
// nothing), the grey buttons, the units cap and the rewarded-video offer with its grant.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../ads/AdsTestFixture.h"
#include "client/components/EconomyComponents.h"
#include "client/config/Config.h"
#include "client/config/UpgradePopupConfig.h"
#include "client/services/LevelSaves.h"
#include "client/services/MoneyService.h"
#include "client/services/UpgradeSaves.h"
#include "client/systems/UiButtonSystem.h"
#include "client/systems/UiUpgradePopupSystem.h"
#include "client/view/CanvasView.h"
#include "client/view/UiButtonStyle.h"
#include "client/view/UiUpgradePopupSlot.h"
#include "client/view/UiUpgradePopupView.h"
#include "engine/app/TestHarness.h"
#include "engine/audio/Audio.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::ecs::UiClickEvent;
using State = UpgradePopupSlot::ButtonState;

// Drives the upgrade popup over three hand-built cards and checks what a click costs, shows and
// grants. Open builds a new world and pipeline around the fixture's money, upgrades, levels and
// advert service, so a test normally prepares those first. Frame adds an optional click, runs the
// button and popup systems, which change the saves and the cards, and then steps the engine.
// Rewarded offers also need a loaded video, which LoadAds and RestartAds arrange. Price limits and
// the card's pop animation are tested without the fixture.
GameObject* Child(GameObject& parent, const char* name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform());
    return child;
}

// Derives a whole price table from one number: 100 gives 100, 200 and 300 for the first three
// levels, then additions of 100 and 200 per level for the two higher ranges.
UpgradeConfig::Cost Costs(int32_t first) {
    return {first, first * 2, first * 3, first, first * 2};
}

class UpgradePopupTest : public gstest::AdsTestFixture {
protected:
    // Compared with the stored level, which is one lower than the level number passed to the
    // adverts. Level 2 itself already qualifies.
    static constexpr int kMinRewardedLevel = 2;

    void SetUp() override {
        config.upgrade.units.cost = Costs(100);
        config.upgrade.hp.cost = Costs(60);
        config.upgrade.damage.cost = Costs(80);
        AdsConfig adsConfig = TestConfig();
        adsConfig.minLevelForRewardedVideos = kMinRewardedLevel;
        // Kept in the configuration because RestartAds creates later services from this copy,
        // threshold included.
        config.adsConfig = adsConfig;
        ads = &CreateAdsService(adsConfig);

        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        GameObject* panel = Child(*root, "UpgradePopup");
        // Starts hidden, so opening has to show it, and the button styles wake only after the
        // whole hierarchy below has been built.
        panel->SetActive(false);
        canvas->upgradePopup = panel;
        popupView = panel->AddComponent<UpgradePopup>();
        for (int id = 0; id < 3; ++id) {
            GameObject* button = Child(*panel, "Button");
            button->AddComponent<engine::Image>();
            Child(*button, "Icon")->AddComponent<engine::Image>();
            auto* style = button->AddComponent<UIButtonStyle>();
            style->grayscaleMaterial = engine::Graphic::GreyscaleMaterial();
            style->autoFind = true;
            popupView->buttons.emplace_back(style);

            auto* slot = Child(*panel, "Slot")->AddComponent<UpgradePopupSlot>();
            // The button is a sibling of its slot, not a child, so hiding the button at the cap
            // leaves the slot itself active.
            slot->buttonObject = button;
            slot->buttonMoneyState = Child(*button, "Price");
            slot->buttonMaxLevelState = Child(*button, "Max");
            slot->buttonRewardedAdState = Child(*button, "Video");
            slot->moneyLabel = Child(*button, "PriceLabel")->AddComponent<engine::Text>();
            slot->levelLabel = Child(*button, "LevelLabel")->AddComponent<engine::Text>();
            // Hangs under the slot and not under the button, so autoFind does not collect it: a
            // button has four graphics, not five.
            slot->effectLabel = Child(slot->gameObject(), "EffectLabel")->AddComponent<engine::Text>();
            popupView->slots.emplace_back(slot);
        }
    }

    // A fresh pipeline with a new popup entity, through the popup's first frames.
    void Open() {
        // Replaces the whole world, so the popup, buttons and events of an earlier Open cannot
        // affect this one.
        pipeline = std::make_unique<Pipeline>();
        // Order matters: clicks are removed at the end of the run, after both systems have had the
        // chance to read them.
        pipeline->systems.Add<UiButtonSystem>().Add<UiUpgradePopupSystem>().OneFrame<UiClickEvent>();
        // The systems work on the fixture's own objects, so tests can change the balance or levels
        // while the popup is open. The advert service is the one current at this moment, so
        // RestartAds has to come before Open.
        pipeline->systems.Inject(money).Inject(upgrades).Inject(levels).Inject(*ads).Inject(*canvas);
        pipeline->systems.Inject(config).Inject(popupConfig);
        pipeline->systems.Init();
        popupEntity = world().NewEntity();
        world().Get<UiUpgradePopup>(popupEntity);
        Frame();
        Frame();  // the button colours follow one frame after the buttons were made
    }
    engine::ecs::World& world() { return pipeline->world; }
    void Frame(const std::string& click = "") {
        // The event is added before the systems run, so a click takes effect within this same
        // Frame call.
        if (!click.empty()) world().Get<UiClickEvent>(world().NewEntity()).widgetName = click;
        pipeline->systems.Run();
        harness().Step();
    }
    // Starts the advert service and runs until its rewarded video is loaded (or failed to load).
    void LoadAds(bool fill) {
        // A probability of 1 or 0 makes the outcome of loading certain, so no test depends on
        // chance.
        sdk().settings().fillProbability = fill ? 1 : 0;
        RunUntilRealtime(Realtime() + 1.5);
        ASSERT_EQ(ads->IsRewardedVideoAvailable(), fill);
    }
    UiUpgradePopup& Popup() { return world().Get<UiUpgradePopup>(popupEntity); }
    UiButton& ButtonOf(int id) {
        int e = -1;
        // The popup keeps handles to its button entities, and Unpack turns one into an entity
        // index only while that entity lives.
        EXPECT_TRUE(Popup().buttons.at(static_cast<size_t>(id)).Unpack(world(), e));
        return world().Get<UiButton>(e);
    }
    // A new advert service whose rewarded video is loaded or failed to load.
    void RestartAds(bool fill) {
        // The old service is destroyed and a step run before the SDK is reset, so it is gone by
        // the time its successor is created.
        engine::Destroy(&ads->gameObject());
        harness().Step();
        sdk().Reset();
        ads = &CreateAdsService(config.adsConfig);
        LoadAds(fill);
    }
    UpgradePopupSlot& Slot(int id) { return *popupView->slots[static_cast<size_t>(id)]; }
    static State Shown(const UpgradePopupSlot& slot) {
        // activeSelf reads an object's own flag and ignores its parents. That matters at the cap,
        // where the Max decoration is on although the button above it is hidden.
        const bool money = slot.buttonMoneyState->activeSelf();
        const bool max = slot.buttonMaxLevelState->activeSelf();
        const bool video = slot.buttonRewardedAdState->activeSelf();
        EXPECT_EQ(money + max + video, 1) << "exactly one decoration";
        EXPECT_EQ(slot.buttonObject->activeSelf(), !max) << "a maxed upgrade cannot be clicked";
        return money ? State::Money : max ? State::MaxLevel : State::RewardedAd;
    }
    bool Grey(int id) {
        // A button counts as grey only when all its graphics are, so one that is partly grey is
        // reported as not grey.
        for (const auto& g : popupView->buttons[static_cast<size_t>(id)]->graphics)
            if (!g->isGreyscale()) return false;
        return true;
    }

    Config config;
    UpgradePopupConfig popupConfig;  // units cap at level 5
    MoneyService money;
    UpgradeSaves upgrades;
    LevelSaves levels;
    AdsService* ads = nullptr;
    CanvasView* canvas = nullptr;
    UpgradePopup* popupView = nullptr;
    // The systems are built from a reference to the world, so the world is declared first and
    // destroyed last.
    struct Pipeline {
        engine::ecs::World world;
        engine::ecs::Systems systems{world};
    };
    // Empty until Open is called, so world(), Frame, Popup and ButtonOf must not be used before
    // it.
    std::unique_ptr<Pipeline> pipeline;
    int popupEntity = -1;
};

// A negative cost paid the player on purchase and overflowed the balance; a huge one wrapped at high
// levels. Both are refused when the configuration loads, naming the field; a cost past the largest
// balance stays there instead of wrapping.
TEST(UpgradeCosts, NegativeOrHugeCostsAreRefusedAtLoadAndCostsNeverWrap) {
    struct Case {
        const char* field;
        // 64 bits wide because 3,000,000,000 does not fit in an int32_t; the range check has to
        // see the real number and not a wrapped one.
        int64_t value;
    };
    for (const Case& c : {Case{"costLevel1", -5}, Case{"costLevel3", int64_t{INT32_MAX}},
                          Case{"costAddLevel4_9", -1}, Case{"costAddLevel10_Infinity", 3'000'000'000}}) {
        SCOPED_TRACE(c.field);
        // Only the field under test is present, so the pointer in the error can name no other
        // price.
        nlohmann::json json = {{"units", {{"cost", {{c.field, c.value}}}}}};
        UpgradeConfig config;
        engine::LoadContext ctx("config/Config.json");
        try {
            engine::LoadFields(config, json, ctx);
            // Reached only when the load accepted the value, since a refusal throws and skips this
            // line.
            ADD_FAILURE() << "expected an error";
        } catch (const engine::AssetError& e) {
            EXPECT_EQ(e.pointer(), std::string("/units/cost/") + c.field);
            EXPECT_NE(e.message().find("expected a number from 0 to 1000000"), std::string::npos) << e.what();
        }
    }
    const UpgradeConfig::Cost dearest{0, 0, UpgradeConfig::Cost::kMaxCost, UpgradeConfig::Cost::kMaxCost,
                                      UpgradeConfig::Cost::kMaxCost};
    // Stored level 9 is the tenth level: the third level's price, six additions for levels 4 to 9
    // and one for level 10 make 1 + 6 + 1 = 8 times the maximum.
    EXPECT_EQ(dearest.Get(9), 8 * UpgradeConfig::Cost::kMaxCost);
    // Far beyond that, the sum would no longer fit in an int32_t, so it has to stop at INT32_MAX.
    EXPECT_EQ(dearest.Get(UpgradeSaves::kMaxLevel * 10), INT32_MAX);
}

TEST_F(UpgradePopupTest, ANewSaveShowsLevelOneAndFirstPricesAndGreysWhatItCannotAfford) {
    // 70 lies between the prices: it covers hp at 60 but neither damage at 80 nor units at 100.
    money.amount(70);
    Open();
    EXPECT_TRUE(canvas->upgradePopup->activeSelf());
    EXPECT_EQ(Popup().rewardedButtonId, -1) << "below the rewarded level";
    // The panel woke when it was shown: autoFind took the button's image, its icon and both labels.
    EXPECT_EQ(popupView->buttons[0]->graphics.size(), 4u);
    const int32_t prices[] = {100, 60, 80};
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Shown(Slot(id)), State::Money);
        EXPECT_EQ(Slot(id).levelLabel->text, "等级 1");
        EXPECT_EQ(Slot(id).moneyLabel->text, std::to_string(prices[id]));
        EXPECT_EQ(Grey(id), prices[id] > 70);
    }
    money.Add(30);  // now 100: the units button lights up, the others stay as they are
    Frame();
    // 100 covers all three prices, and an exact match with the units price counts as affordable.
    EXPECT_FALSE(Grey(0));
    EXPECT_FALSE(Grey(1));
    EXPECT_FALSE(Grey(2));
}

TEST_F(UpgradePopupTest, ABuyTakesTheExactCostOrNothing) {
    struct Case {
        const char* widget;
        int id;
        int32_t balance;
        bool bought;
    };
    // Each upgrade is tried with its exact price and with one coin less. The unknown widget has
    // plenty of money, so only its name can stop the purchase.
    const Case cases[] = {
        {"upgrade.units", 0, 100, true},   {"upgrade.units", 0, 99, false}, {"upgrade.hp", 1, 60, true},
        {"upgrade.hp", 1, 59, false},      {"upgrade.damage", 2, 80, true}, {"upgrade.damage", 2, 79, false},
        {"upgrade.other", -1, 500, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + std::string(" with ") + std::to_string(c.balance));
        // Back to level zero, so every row pays the first price. The popup stays open and sees the
        // reset, because the object is assigned in place.
        upgrades = UpgradeSaves{};
        money.amount(c.balance);
        // Cleared after the balance is set, so the flag checked below can only come from the
        // click.
        money.isDirty = false;
        engine::Audio::ClearHistory();
        Frame(c.widget);
        EXPECT_EQ(money.amount(), c.bought ? 0 : c.balance);
        EXPECT_EQ(engine::Audio::CountInHistory("purchase"), c.bought ? 1 : 0)
            << "a purchase has its own sound";
        EXPECT_EQ(engine::Audio::CountInHistory("coin"), 0) << "no coin arrives on a purchase";
        EXPECT_EQ(money.isDirty, c.bought) << "a purchase marks the balance for the coin labels";
        // No coin system runs in this pipeline, so the command a purchase creates stays in the
        // world to be counted. It is destroyed by hand below, or the next row would count it too.
        auto& spends = world().GetFilter<engine::ecs::Filter<engine::ecs::Inc<CoinsAddOfWorldCmd>>>();
        ASSERT_EQ(spends.Count(), c.bought ? 1 : 0) << "a paid purchase sends coins off the counter";
        for (auto e : spends) {
            EXPECT_TRUE(spends.Get1(e).fromCounter);
            EXPECT_EQ(spends.Get1(e).amount, 0) << "spent coins carry nothing";
            world().DestroyEntity(e);
        }
        // A row that buys nothing must leave all three levels at zero, which also holds for the
        // unknown widget with id -1.
        for (int id = 0; id < 3; ++id) EXPECT_EQ(upgrades.GetLevelWithId(id), c.bought && id == c.id ? 1 : 0);
        if (c.bought) {
            EXPECT_EQ(Slot(c.id).levelLabel->text, "等级 2");
            // The price moves on with the level: after its first purchase the units card shows 200
            // instead of 100.
            EXPECT_EQ(Slot(c.id).moneyLabel->text,
                      std::to_string(upgrades.GetCostWithId(c.id, config.upgrade)));
        }
    }
}

// Each card names what its next level adds, from the configured per-level amounts: the gain of one
// more level, not the bonus already owned, and written again after every purchase.
TEST_F(UpgradePopupTest, EachCardShowsTheGainOfItsNextLevelFromTheConfiguration) {
    // The two amounts differ, so a card that read the wrong upgrade's field would show the wrong
    // number.
    config.upgrade.hp.multiplier = 7;
    config.upgrade.damage.multipler = 3;
    // Levels above zero separate the next gain from the bonus owned: hp at level 3 owns 3 * 7 =
    // 21, but its card must say 7.
    upgrades.unitsLevel = 2;
    upgrades.hpLevel = 3;
    upgrades.damageLevel = 4;
    money.amount(100000);
    struct Case {
        const char* widget;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {"upgrade.units", 0, "士兵 +1"}, {"upgrade.hp", 1, "生命 +7"}, {"upgrade.damage", 2, "伤害 +3"}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        EXPECT_EQ(Slot(c.id).effectLabel->text, c.text);
        const int32_t before = upgrades.GetLevelWithId(c.id);
        // The text is the same before and after the purchase, so it is emptied first; only a real
        // rewrite can bring it back.
        Slot(c.id).effectLabel->text.clear();
        Frame(c.widget);
        ASSERT_EQ(upgrades.GetLevelWithId(c.id), before + 1);
        EXPECT_EQ(Slot(c.id).effectLabel->text, c.text) << "rewritten after the purchase";
        EXPECT_EQ(UiUpgradePopupSystem::EffectText(c.id, upgrades, config.upgrade), c.text);
    }
    // Ids run from 0 to 2, and one past them gives an empty text instead of an error.
    EXPECT_EQ(UiUpgradePopupSystem::EffectText(3, upgrades, config.upgrade), "");
}

// A bought card swells and settles back to its size; a second purchase mid-pop starts it over
// from the normal size instead of growing on top of the first.
TEST(UpgradeSlotPop, ThePopSwellsAndSettlesBackAndRestartsFromNormalSize) {
    engine::TestHarness harness;  // 1/60 s frames
    auto* slot = GameObject::Create("Slot")->AddComponent<UpgradePopupSlot>();
    slot->Pop();
    // Halfway through the pop the card is near its largest, so this sample serves as the peak.
    harness.StepSeconds(UpgradePopupSlot::kPopSeconds / 2);
    const float peak = slot->transform().localScale().x;
    EXPECT_GT(peak, 1.1f);
    EXPECT_LE(peak, UpgradePopupSlot::kPopScale);
    slot->Pop();
    harness.Step();
    // One frame after the restart the card has grown only a little from 1. Had the second pop
    // continued from the current size, it would not be below the peak.
    EXPECT_LT(slot->transform().localScale().x, peak) << "restarted from 1";
    harness.StepSeconds(UpgradePopupSlot::kPopSeconds);
    EXPECT_FLOAT_EQ(slot->transform().localScale().x, 1.0f);
    // No tween may remain, which also shows that the first pop was ended and not left running
    // beside the second.
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(UpgradePopupTest, TheUnitsButtonHidesAtItsCapWhileHpAndDamageGoOn) {
    // One below the cap of 5, so a single purchase shows both sides of the limit.
    upgrades.unitsLevel = 4;
    upgrades.hpLevel = 30;
    upgrades.damageLevel = 30;
    money.amount(100000);
    Open();
    EXPECT_EQ(Shown(Slot(0)), State::Money);
    Frame("upgrade.units");
    EXPECT_EQ(upgrades.unitsLevel, 5);
    EXPECT_EQ(Shown(Slot(0)), State::MaxLevel);
    EXPECT_EQ(Slot(0).levelLabel->text, "等级 6");
    Frame("upgrade.hp");
    Frame("upgrade.damage");
    EXPECT_EQ(Shown(Slot(1)), State::Money);
    EXPECT_EQ(Shown(Slot(2)), State::Money);
    // The stored level goes from 30 to 31, and the label adds one.
    EXPECT_EQ(Slot(1).levelLabel->text, "等级 32");
}

TEST_F(UpgradePopupTest, TheVideoOfferNeedsTheLevelAReadyVideoAndABalanceBelowTheDearestUpgrade) {
    struct Case {
        int32_t level;
        bool fill;
        int32_t balance;
        bool offered;
    };
    // The dearest first price is units at 100, so a balance of 99 gets the offer and 100 does not.
    // The other rows take away the level or the video in turn, and the last shows that the level
    // is a minimum and not an exact match.
    const Case cases[] = {
        {kMinRewardedLevel, true, 99, true},     {kMinRewardedLevel, true, 100, false},
        {kMinRewardedLevel - 1, true, 0, false}, {kMinRewardedLevel, false, 0, false},
        {kMinRewardedLevel + 5, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "level " << c.level << " fill " << c.fill << " balance " << c.balance);
        // Comes before Open, which hands the current service to the systems; the other way round
        // they would keep the destroyed one.
        RestartAds(c.fill);
        levels.level = c.level;
        money.amount(c.balance);
        Open();
        const int offer = Popup().rewardedButtonId;
        ASSERT_EQ(offer >= 0, c.offered);
        for (int id = 0; id < 3; ++id) {
            EXPECT_EQ(Shown(Slot(id)), id == offer ? State::RewardedAd : State::Money);
            // The offered button asks for exactly the current balance, so it counts as affordable
            // even at 0. The other two keep their real price.
            EXPECT_EQ(ButtonOf(id).money,
                      id == offer ? c.balance : upgrades.GetCostWithId(id, config.upgrade));
            EXPECT_EQ(Grey(id), id != offer && c.balance < upgrades.GetCostWithId(id, config.upgrade));
        }
    }
}

TEST_F(UpgradePopupTest, TheOfferedUpgradeIsGrantedFreeOnlyWhenTheVideoEarnedItsReward) {
    levels.level = kMinRewardedLevel;
    for (const bool reward : {true, false}) {
        SCOPED_TRACE(reward ? "rewarded" : "not rewarded");
        sdk().settings().grantReward = reward;
        RestartAds(true);
        upgrades = UpgradeSaves{};
        // 30 is below every price, so the click cannot be an ordinary purchase and a level gained
        // can only come from the video.
        money.amount(30);
        Open();
        // Any of the three upgrades may be offered, so the test follows the popup's choice instead
        // of assuming one.
        const int offer = Popup().rewardedButtonId;
        ASSERT_GE(offer, 0);
        Frame(std::string(UiUpgradePopupSystem::kButtonNames[static_cast<size_t>(offer)]));
        // The click only starts the video; the upgrade is decided later, when this flag drops.
        EXPECT_TRUE(Popup().waitRvFinish);
        EXPECT_EQ(ads->prevRewardedPlacement, UiUpgradePopupSystem::_rvName[static_cast<size_t>(offer)]);
        EXPECT_EQ(ads->levelNumber, kMinRewardedLevel + 1) << "adverts get the player-facing level";
        // Bounded at 40 frames, so a video that never reports its end fails the next check instead
        // of looping for ever.
        for (int frame = 0; frame < 40 && Popup().waitRvFinish; ++frame) Frame();
        EXPECT_FALSE(Popup().waitRvFinish);
        EXPECT_EQ(money.amount(), 30) << "a video is never charged";
        // Without the reward all levels stay at zero, although the video was started in the same
        // way.
        for (int id = 0; id < 3; ++id) EXPECT_EQ(upgrades.GetLevelWithId(id), reward && id == offer ? 1 : 0);
    }
}

TEST_F(UpgradePopupTest, DiactivateHidesThePopupAndEndsItsEntityButNotItsButtons) {
    Open();
    // Copied before the popup closes, because the list of buttons goes away with the popup's
    // entity.
    const engine::ecs::EntityHandle button = Popup().buttons.at(0);
    // The presence of this component is the whole request; it carries no data that the test sets.
    world().Get<Diactivate>(popupEntity);
    Frame();
    EXPECT_FALSE(canvas->upgradePopup->activeSelf());
    EXPECT_FALSE(world().IsEntityAlive(popupEntity));
    EXPECT_TRUE(button.IsAlive());
    money.amount(1000);
    Frame("upgrade.hp");  // no popup: clicks buy nothing
    EXPECT_EQ(upgrades.hpLevel, 0);
}

}  // namespace
}  // namespace Client

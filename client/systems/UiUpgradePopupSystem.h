// UiUpgradePopupSystem: the lobby's upgrade popup. It binds the popup view on the popup entity's
// first frame (creating one UiButton entity per button so UiButtonSystem greys what the player
// cannot afford), buys upgrades on clicks, and offers one upgrade for a rewarded video when the
// player cannot afford the dearest one.
//
// Decisions:
// - A purchase is all or nothing through MoneyService.TakeIfIsSufices; a refused click still
//   redraws the buttons, and with them the video offer.
// - The video offer is drawn again at every redraw, at random among the three upgrades, so it
//   moves after each click. The offering button's UiButton needs only the current balance, so it
//   never looks unaffordable.
// - A video is only started here; the upgrade is granted in a later frame, when AdsService
//   reports the video finished with its reward. No charge is taken for it.
// - The units upgrade has a cap only in the popup (its button hides at the last level); buying
//   itself has no upper bound.
// - The UiButton entities stay until the world ends; the popup entity goes with Diactivate.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "client/components/EconomyComponents.h"
#include "client/config/Config.h"
#include "client/config/UpgradePopupConfig.h"
#include "client/services/AdsService.h"
#include "client/services/LevelSaves.h"
#include "client/services/MoneyService.h"
#include "client/services/UpgradeSaves.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class UiUpgradePopupSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr int _unitsId = 0;
    static constexpr int _hpId = 1;
    static constexpr int _damageId = 2;
    static constexpr int kUpgradeCount = 3;
    static constexpr int kSpendCoins = 5;  // icons that fly off the counter on a paid purchase
    // Widget names of the three buttons and rewarded-video placements, by upgrade id.
    static constexpr std::array<std::string_view, kUpgradeCount> kButtonNames{"upgrade.units", "upgrade.hp",
                                                                              "upgrade.damage"};
    static constexpr std::array<std::string_view, kUpgradeCount> _rvName{"get_units", "get_hp", "get_damage"};

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_popupFilter);
        v(_clickFilter);
        v(_canvasView);
        v(_moneyService);
        v(_upgradeSaves);
        v(_levelSaves);
        v(_config);
        v(_upgradePopupConfig);
        v(_adsService);
    }
    void Run() override;

    // The upgrade id of a button's widget name, -1 for any other name.
    static int IdOfWidget(std::string_view widgetName);
    // The card's effect line: what buying the next level of upgrade `id` adds, from the configured
    // per-level amounts ("士兵 +1", "生命 +N", "伤害 +N"); empty for an id that is no upgrade.
    static std::string EffectText(int id, const UpgradeSaves& saves, const UpgradeConfig& config);

private:
    void InitPopup(UiUpgradePopup& popup);
    void UpgradeWidthId(UiUpgradePopup& popup, int id, bool forFree);
    void UpdateButtonsState(UiUpgradePopup& popup);
    int GetRewardedButtonIndex() const;
    int32_t* LevelOf(int id);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<UiUpgradePopup>>* _popupFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<engine::ecs::UiClickEvent>>* _clickFilter = nullptr;
    CanvasView* _canvasView = nullptr;
    MoneyService* _moneyService = nullptr;
    UpgradeSaves* _upgradeSaves = nullptr;
    LevelSaves* _levelSaves = nullptr;
    Config* _config = nullptr;
    UpgradePopupConfig* _upgradePopupConfig = nullptr;
    AdsService* _adsService = nullptr;
};

}  // namespace Client

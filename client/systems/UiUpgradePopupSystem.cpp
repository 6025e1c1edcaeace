/*
 * Drives the lobby's upgrade cards from three sources: the saved levels, the player's money and
 * the state of rewarded videos. Clicks arrive as events carrying a widget name, which is turned
 * into an upgrade id; that id then selects the saved level, the price, the card and the video
 * placement. Paid and free upgrades meet in UpgradeWidthId, which ends in a full redraw, and the
 * redraw also picks the next video offer. The popup component holds what must outlast a frame: the
 * current offer, the video being waited for and the button entities.
 */
#include "client/systems/UiUpgradePopupSystem.h"

#include <algorithm>
#include <string>

#include "client/services/GameSound.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasLayout.h"

namespace Client {

int UiUpgradePopupSystem::IdOfWidget(std::string_view widgetName) {
    for (int id = 0; id < kUpgradeCount; ++id)
        if (kButtonNames[static_cast<size_t>(id)] == widgetName) return id;
    return -1;
}

// Raises one level on a copy of the saves and prints the difference, so the text follows whatever
// the configured amounts give between these two levels and the real saves stay untouched.
std::string UiUpgradePopupSystem::EffectText(int id, const UpgradeSaves& saves, const UpgradeConfig& config) {
    UpgradeSaves next = saves;
    switch (id) {
        case _unitsId:
            // unitsLevel + 1 items are loaded per launch
            ++next.unitsLevel;
            return "士兵 +" + std::to_string(next.unitsLevel - saves.unitsLevel);
        case _hpId:
            ++next.hpLevel;
            return "生命 +" + std::to_string(next.GetHpAdd(config) - saves.GetHpAdd(config));
        case _damageId:
            ++next.damageLevel;
            return "伤害 +" + std::to_string(next.GetDamageAdd(config) - saves.GetDamageAdd(config));
        default:
            return {};
    }
}

void UiUpgradePopupSystem::Run() {
    for (auto e : *_popupFilter) {
        UiUpgradePopup& popup = _popupFilter->Get1(e);
        // Must come before the clicks: it fills rewardedButtonId, which decides whether a click
        // buys or starts a video.
        if (!popup.isInit) InitPopup(popup);

        for (auto click : *_clickFilter) {
            const int id = IdOfWidget(_clickFilter->Get1(click).widgetName);
            // Skips clicks on other widgets. The test has to precede the next one, because
            // rewardedButtonId is also -1 when there is no offer and a foreign click would then
            // match it.
            if (id < 0) continue;
            if (id == popup.rewardedButtonId) {
                _adsService->ShowRewardedVideo(std::string(_rvName[static_cast<size_t>(id)]),
                                               _levelSaves->level + 1);
                popup.waitRvFinish = true;
                // The id is stored apart from rewardedButtonId, since another click can redraw the
                // popup and move the offer while the video is still pending.
                popup.waitRvId = id;
            } else {
                UpgradeWidthId(popup, id, false);
            }
        }

        // The wait ends whether or not the reward was earned. Clearing the flag afterwards keeps
        // one video from granting its upgrade again in the next frame.
        if (popup.waitRvFinish && _adsService->rewardedVideoFinished) {
            if (_adsService->rewardedVideoRewardEarned) UpgradeWidthId(popup, popup.waitRvId, true);
            popup.waitRvFinish = false;
        }

        if (_world->Has<Diactivate>(e)) {
            if (UpgradePopup* view = popup.view.get()) view->gameObject().SetActive(false);
            _world->DestroyEntity(e);
        }
    }
}

// Runs once per popup entity. Without a view it still marks the popup as initialised, so the error
// is logged once and not every frame, and clicks on the named widgets are still handled.
void UiUpgradePopupSystem::InitPopup(UiUpgradePopup& popup) {
    engine::GameObject* object = _canvasView->upgradePopup.get();
    UpgradePopup* view = object != nullptr ? object->GetComponent<UpgradePopup>() : nullptr;
    if (view == nullptr) {
        engine::Log::Error(
            "UiUpgradePopupSystem: CanvasView.upgradePopup has no UpgradePopup; the upgrade "
            "buttons are not drawn");
    } else {
        popup.view = view;
        object->SetActive(true);
        for (const auto& style : view->buttons) {
            const int buttonEntity = _world->NewEntity();
            // The price 0 is only a start value; UpdateButtonsState below writes the real one. The
            // entities are stored in the order of view->buttons, and that position is later read
            // as the upgrade id, so the view must list units, hp, damage.
            _world->Get<UiButton>(buttonEntity).Init(style.get(), 0);
            popup.buttons.push_back(_world->Pack(buttonEntity));
        }
    }
    UpdateButtonsState(popup);
    popup.isInit = true;
}

// Points straight into the saves, so an increment through the result changes the stored level.
// Null marks an id that is no upgrade.
int32_t* UiUpgradePopupSystem::LevelOf(int id) {
    switch (id) {
        case _unitsId:
            return &_upgradeSaves->unitsLevel;
        case _hpId:
            return &_upgradeSaves->hpLevel;
        case _damageId:
            return &_upgradeSaves->damageLevel;
        default:
            return nullptr;
    }
}

void UiUpgradePopupSystem::UpgradeWidthId(UiUpgradePopup& popup, int id, bool forFree) {
    int32_t* level = LevelOf(id);
    if (level == nullptr) return;
    // forFree short-circuits the charge, so no money is taken for a video reward. The cost is read
    // before the level rises and is therefore the price shown on the card.
    const bool paid =
        forFree || _moneyService->TakeIfIsSufices(_upgradeSaves->GetCostWithId(id, _config->upgrade));
    if (paid) {
        ++*level;
        GameSound::Play(Sfx::Purchase);
        UpgradePopup* view = popup.view.get();
        UpgradePopupSlot* slot = view != nullptr ? view->GetSlot(id) : nullptr;
        // The purchase is already complete here; a missing card costs only the animation and the
        // flying icons.
        if (slot != nullptr) {
            slot->Pop();
            // The price leaves the counter: a few icons fly from it to the bought card.
            if (!forFree) {
                CoinsAddOfWorldCmd& spend = _world->Get<CoinsAddOfWorldCmd>(_world->NewEntity());
                spend.space = CoinsAddOfWorldCmd::Space::CameraCanvas;
                spend.position = engine::CanvasPosition(slot->transform());
                spend.countCoins = kSpendCoins;
                spend.fromCounter = true;
            }
        }
    }
    UpdateButtonsState(popup);
}

// Picks the offer first, because both the UiButton prices and the card states below depend on it.
// The prices are written even when there is no view.
void UiUpgradePopupSystem::UpdateButtonsState(UiUpgradePopup& popup) {
    popup.rewardedButtonId = GetRewardedButtonIndex();
    const int32_t balance = _moneyService->amount();
    for (size_t k = 0; k < popup.buttons.size(); ++k) {
        int entity = -1;
        if (!popup.buttons[k].Unpack(*_world, entity)) continue;
        const int id = static_cast<int>(k);
        _world->Get<UiButton>(entity).money =
            id == popup.rewardedButtonId ? balance : _upgradeSaves->GetCostWithId(id, _config->upgrade);
    }
    UpgradePopup* view = popup.view.get();
    if (view == nullptr) return;
    for (int id = 0; id < kUpgradeCount; ++id) {
        UpgradePopupSlot* slot = view->GetSlot(id);
        if (slot == nullptr) continue;
        const int32_t level = _upgradeSaves->GetLevelWithId(id);
        slot->SetLevelLabelValue(level + 1);
        slot->SetEffectLabel(EffectText(id, *_upgradeSaves, _config->upgrade));
        // The cap is tested before the offer, so a units card at its last level shows MaxLevel
        // even if the draw picked it.
        if (id == _unitsId && _upgradePopupConfig->IsUnitsMaxLevel(level)) {
            slot->SetButtonState(UpgradePopupSlot::ButtonState::MaxLevel);
        } else if (id == popup.rewardedButtonId) {
            slot->SetButtonState(UpgradePopupSlot::ButtonState::RewardedAd);
        } else {
            slot->SetButtonState(UpgradePopupSlot::ButtonState::Money);
            slot->SetMoneyLabelValue(_upgradeSaves->GetCostWithId(id, _config->upgrade));
        }
    }
}

// Returns -1 for no offer. With costs 50, 80 and 120, a balance of 119 allows an offer and 120
// does not. The advert service must also be initialised, the level high enough and a video
// available.
int UiUpgradePopupSystem::GetRewardedButtonIndex() const {
    if (!_adsService->isInitialized()) return -1;
    if (_levelSaves->level < _config->adsConfig.minLevelForRewardedVideos) return -1;
    int32_t highest = 0;
    for (int id = 0; id < kUpgradeCount; ++id)
        highest = std::max(highest, _upgradeSaves->GetCostWithId(id, _config->upgrade));
    if (_moneyService->amount() < highest && _adsService->IsRewardedVideoAvailable())
        return engine::Random::Range(0, kUpgradeCount);
    return -1;
}

}  // namespace Client

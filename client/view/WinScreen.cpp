/*
 * Drives the win screen's layouts, labels and experience bar through scene references, skipping
 * unset ones when writing. BarProcessStart hands the fill to a routine that advances it once per
 * frame, and _barRoutine remembers that routine for the next start.
 */
#include "client/view/WinScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(WinScreen);

void WinScreen::SetState(int id) {
    if (engine::GameObject* s = state1.get()) s->SetActive(id == 0);
    if (engine::GameObject* s = state2.get()) s->SetActive(id == 1);
}

engine::Transform* WinScreen::GetRewardPoint(int id) const {
    // The range test comes first so the index is valid; an unset entry counts as missing too.
    if (id < 0 || id >= static_cast<int>(rewardsPoint.size()) || !rewardsPoint[static_cast<size_t>(id)]) {
        engine::Log::Error("WinScreen.GetRewardPoint: no reward point " + std::to_string(id), name());
        return nullptr;
    }
    return rewardsPoint[static_cast<size_t>(id)].get();
}

void WinScreen::SetRewardText(const std::string& text) {
    for (const auto& label : rewardsLabel)
        if (engine::Text* t = label.get()) t->text = text;
}

void WinScreen::SetUnlockName(const std::string& name, bool unlocked) {
    if (engine::Text* t = unlockLabel.get()) t->text = unlocked ? "已解锁 " + name : name;
}

void WinScreen::BarProcessStart(float startValue, float endValue) {
    // Two routines left running would both write the bar.
    if (_barRoutine) StopCoroutine(_barRoutine);
    _barRoutine = StartCoroutine(BarProcess(startValue, endValue));
}

engine::Coroutine WinScreen::BarProcess(float startValue, float endValue) {
    float time = 0;
    do {
        // This is a fraction of the fill, not seconds: a 0.03 s frame adds 0.02. The last step can
        // overshoot, say to 1.01, so the clamp below makes the bar end on endValue.
        time += engine::Time::DeltaTime() / kBarSeconds;
        if (engine::Image* bar = barImage.get())
            bar->fillAmount = startValue + (endValue - startValue) * std::clamp(time, 0.0f, 1.0f);
        co_await engine::WaitForNextFrame{};
    } while (time < 1);
}

}  // namespace Client

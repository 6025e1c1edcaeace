// WinScreen: the view on the win screen object. It has two layouts, one without the experience
// bar (state1) and one with it (state2); each has its own reward label and its own point where
// the reward coins start, indexed by the layout id (0 without the bar, 1 with it).
//
// The bar fills linearly over kBarSeconds as a routine on this behaviour, so it stops with the
// screen (hiding the screen stops the routine; the bar then keeps the value last written).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Client {

class WinScreen final : public engine::Behaviour {
public:
    static constexpr float kBarSeconds = 1.5f;

    std::vector<engine::Ref<engine::Text>> rewardsLabel;       // every label that shows the reward
    std::vector<engine::Ref<engine::Transform>> rewardsPoint;  // coin start, by layout id
    engine::Ref<engine::GameObject> buttonObject;              // the "next level" button
    engine::Ref<engine::GameObject> state1;                    // layout without the bar
    engine::Ref<engine::GameObject> state2;                    // layout with the bar
    engine::Ref<engine::Image> barImage;                       // bar fill (fill amount 0..1)
    engine::Ref<engine::Image> barBgImage;
    engine::Ref<engine::Text> unlockLabel;  // names the item on the unlock card

    template <class V>
    void Reflect(V& v) {
        v("rewardsLabel", rewardsLabel);
        v("rewardsPoint", rewardsPoint);
        v("buttonObject", buttonObject);
        v("state1", state1);
        v("state2", state2);
        v("barImage", barImage);
        v("barBgImage", barBgImage);
        v("unlockLabel", unlockLabel);
    }

    // Shows state1 only for id 0 and state2 only for id 1 (any other id hides both).
    void SetState(int id);
    // rewardsPoint[id]; null (with an error logged) when there is no such point.
    engine::Transform* GetRewardPoint(int id) const;
    void SetRewardText(const std::string& text);
    // Names the item the bar fills for: "已解锁 <name>" once this win unlocked it, else the name.
    void SetUnlockName(const std::string& name, bool unlocked);
    // Starts the bar moving from startValue to endValue; a running fill is replaced.
    void BarProcessStart(float startValue, float endValue);

private:
    engine::Coroutine BarProcess(float startValue, float endValue);

    engine::CoroutineId _barRoutine{};
};

}  // namespace Client

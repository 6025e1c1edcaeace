/*
 * Turns a 0..1 value into an image fill by linear interpolation between two authored ends.
 */
#include "client/view/ProgressBar.h"

#include <algorithm>

#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::SetFillAmount(float value) {
    engine::Image* image = barImage.get();
    if (image == nullptr) return;
    const float t = value > 0 ? std::min(value, 1.0f) : 0.0f;  // also maps NaN to 0
    // With ends 0.1 and 0.9, a value of 0.25 gives 0.1 + 0.8 * 0.25 = 0.3.
    image->fillAmount = fillAmountMin + (fillAmountMax - fillAmountMin) * t;
}

}  // namespace Client

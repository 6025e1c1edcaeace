// ProgressBar: a fill bar whose image shows a value 0..1 mapped into [fillAmountMin, fillAmountMax],
// so a bar drawn over a frame can start and end inside the frame's art (the door health bar).
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace Client {

class ProgressBar final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> barImage;  // an image with a fill amount
    float fillAmountMin = 0;              // fill shown for 0
    float fillAmountMax = 1;              // fill shown for 1

    template <class V>
    void Reflect(V& v) {
        v("barImage", barImage);
        v("fillAmountMin", fillAmountMin);
        v("fillAmountMax", fillAmountMax);
    }

    // Out-of-range values are clamped to 0..1; NaN shows as empty.
    void SetFillAmount(float value);
};

}  // namespace Client

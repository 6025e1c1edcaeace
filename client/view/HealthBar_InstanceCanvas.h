// HealthBar_InstanceCanvas: the small world-space canvas floating above a unit that shows its
// health as the fill of one image. HealthBarSystem sets the fill when the unit is hurt; the bar
// itself only keeps facing the camera, after every per-frame update so it follows the moved camera.
#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace Client {

class HealthBar_InstanceCanvas final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> barImage;  // the filled image

    float fillAmount() const { return _fillAmount; }
    // 0..1: the share of health left.
    void SetFillAmount(float value);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("barImage", barImage);
    }

private:
    float _fillAmount = 1.0f;             // the last value shown
    engine::Ref<engine::Camera> _camera;  // the main camera when the bar was created
};

}  // namespace Client

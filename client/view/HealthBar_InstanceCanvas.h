// HealthBar_InstanceCanvas: the small world-space canvas floating above a unit that shows its
// health as the fill of one image. HealthBarSystem sets the fill when the unit is hurt; the bar
// itself only keeps facing the camera, after every per-frame update so it follows the moved camera.
// Its transform's +Z is turned to look at the camera's position; the canvas is authored on a child
// turned round, so that the camera sees the canvas's front. The fill takes its team's colour when
// the unit is made. The bar shows once its unit has been hurt (HealthBarSystem) and goes with the
// killing blow.
#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace Client {

class HealthBar_InstanceCanvas final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> barImage;    // the filled image
    std::vector<engine::Color> teamColors;  // fill colour by team id; none: the image's own

    float fillAmount() const { return _fillAmount; }
    // 0..1: the share of health left.
    void SetFillAmount(float value);
    // Colours the fill for the unit's team (a team without a colour keeps the image's).
    void SetTeam(int teamId);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("barImage", barImage);
        v("teamColors", teamColors);
    }

private:
    float _fillAmount = 1.0f;             // the last value shown
    engine::Ref<engine::Camera> _camera;  // the main camera when the bar was created
};

}  // namespace Client

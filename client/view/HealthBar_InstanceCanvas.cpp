#include "client/view/HealthBar_InstanceCanvas.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(HealthBar_InstanceCanvas);

void HealthBar_InstanceCanvas::SetFillAmount(float value) {
    _fillAmount = value;
    if (engine::Image* image = barImage.get()) image->fillAmount = value;
}

void HealthBar_InstanceCanvas::SetTeam(int teamId) {
    engine::Image* image = barImage.get();
    if (image == nullptr || teamId < 0 || teamId >= static_cast<int>(teamColors.size())) return;
    image->color = teamColors[static_cast<size_t>(teamId)];
}

void HealthBar_InstanceCanvas::Awake() {
    _camera = engine::Camera::main();
}

void HealthBar_InstanceCanvas::LateUpdate() {
    // Turned to look at the camera's position: near the edge of a wide view a bar shows a little
    // slanted on screen, which keeps it pointing at the eye like the unit's own outline.
    if (const engine::Camera* camera = _camera.get()) transform().LookAt(camera->transform().position());
}

}  // namespace Client

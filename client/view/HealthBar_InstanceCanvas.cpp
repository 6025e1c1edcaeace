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
    const engine::Camera* camera = _camera.get();
    if (camera == nullptr) return;
    // Facing the camera square on, parallel to its view: turned only towards the camera's
    // position, a bar near the edge of a wide view would show slanted on screen.
    const engine::Transform& eye = camera->transform();
    transform().LookAt(transform().position() - eye.forward(), eye.up());
}

}  // namespace Client

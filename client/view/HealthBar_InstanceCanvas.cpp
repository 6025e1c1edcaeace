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
    // position, a bar near the edge of a wide view would show slanted on screen. Every bar takes
    // the same world rotation, worked out again only when the camera turns.
    struct Facing {
        engine::Quaternion eye{0, 0, 0, 0};
        engine::Quaternion bar{1, 0, 0, 0};
    };
    static Facing facing;
    const engine::Quaternion eye = camera->transform().rotation();
    if (eye != facing.eye) {
        facing.eye = eye;
        facing.bar = engine::math::LookRotation(-(eye * engine::math::kForward), eye * engine::math::kUp);
    }
    transform().SetRotation(facing.bar);
}

}  // namespace Client

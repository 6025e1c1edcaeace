/*
 * Eases one shared camera rig towards an aim built from pointer movement. For each CameraControll,
 * Run records the rig's starting angles once, adds the axis input to a clamped offset and passes
 * the rig's current rotation and the new target to Nlerp. The offset is the lasting state; the
 * rotation is rebuilt from it each time, so easing errors do not build up in the aim.
 */
#include "client/systems/CameraControllSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Time.h"

namespace Client {

namespace {
// A negative bound in the scene would make std::clamp undefined; its size is what is meant.
float ClampSymmetric(float value, float bound) {
    bound = std::abs(bound);
    return std::clamp(value, -bound, bound);
}
}  // namespace

engine::Quaternion CameraControllSystem::Nlerp(const engine::Quaternion& from, const engine::Quaternion& to,
                                               float t) {
    t = engine::math::Clamp01(t);
    // q and -q are the same rotation, so flipping the end when the dot product is negative makes
    // the blend take the short way round.
    const engine::Quaternion end = glm::dot(from, to) < 0 ? -to : to;
    const engine::Quaternion mixed(from.w + (end.w - from.w) * t, from.x + (end.x - from.x) * t,
                                   from.y + (end.y - from.y) * t, from.z + (end.z - from.z) * t);
    const float length = glm::length(mixed);
    // Blending shortens the quaternion, so it is scaled back to unit length. Near zero length the
    // division would blow up, and the target is returned instead.
    return length > 1e-6f ? mixed / length : to;
}

void CameraControllSystem::Run() {
    engine::Transform* camera = _sceneData->cameraTransform.get();
    if (camera == nullptr) return;
    const CameraConfig& cfg = _sceneData->cameraConfig;
    for (auto e : *_filter) {
        CameraControll& control = _filter->Get1(e);
        // Recorded before the lock test, so a control that starts locked still gets its base
        // angles.
        if (!control.isInit) {
            control.defaultRotate = camera->rotation();
            const engine::Vector3 euler = camera->eulerAngles();
            control.defaultRotate2 = engine::Vector2(euler.x, euler.y);
            control.isInit = true;
        }
        if (control.isLock) continue;
        const float dx = engine::Input::GetAxis("Mouse X");
        const float dy = engine::Input::GetAxis("Mouse Y");
        // The stored offset itself is clamped, so pushing past the limit leaves no surplus to
        // undo: at a limit of 30, moving on by 50 and then back by 5 gives 25 at once.
        control.offset.y = ClampSymmetric(control.offset.y + dx * cfg.sensitivity, cfg.maxAngleHorizontal);
        control.offset.x = ClampSymmetric(control.offset.x - dy * cfg.sensitivity, cfg.maxAngleVertical);
        const engine::Quaternion target = engine::math::Euler(engine::Vector3(
            control.defaultRotate2.x + control.offset.x, control.defaultRotate2.y + control.offset.y, 0));
        // Covers a share of the remaining turn: 0.02 s with a modifier of 5 gives 0.1 of it. Nlerp
        // caps the share at 1, so a long frame lands on the target without overshooting.
        camera->SetRotation(
            Nlerp(camera->rotation(), target, engine::Time::DeltaTime() * cfg.smoothModifier));
    }
}

}  // namespace Client

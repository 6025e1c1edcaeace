// CameraControllSystem (row 2): turns the camera rig (SceneData.cameraTransform) by pointer
// movement while CameraControll.isLock is off. The aim is kept as pitch/yaw offsets from the rig's
// orientation when first seen, clamped by CameraConfig, and the rig eases towards it; offsets stay
// while locked, so the next drag continues where the last one ended. Running before the control
// schemes, a change of isLock takes effect in the next frame.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/config/SceneData.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CameraControllSystem final : public engine::ecs::IRunSystem {
public:
    template <class V>
    void Fields(V& v) {
        v(_filter);
        v(_sceneData);
    }
    void Run() override;

    // Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
    static engine::Quaternion Nlerp(const engine::Quaternion& from, const engine::Quaternion& to, float t);

private:
    engine::ecs::Filter<engine::ecs::Inc<CameraControll>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
};

}  // namespace Client

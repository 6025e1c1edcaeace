/*
 * Keeps a list of enabled cameras in the order they were enabled, and answers main-camera queries
 * from it. OnEnable adds a camera once; OnDisable and the destructor both remove it, so no
 * destroyed camera stays listed. View copies the transform, lens settings and current screen size
 * into a CameraView, which does the projection math.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/Screen.h"

namespace engine {

GS_REGISTER_COMPONENT(Camera);

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

const std::vector<Camera*>& Camera::enabledCameras() {
    return Enabled();
}

void Camera::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Enabled(), this);
}
Camera::~Camera() {
    std::erase(Enabled(), this);
}

Camera* Camera::main() {
    Camera* first = nullptr;
    int untagged = 0;
    for (Camera* c : Enabled()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
        ++untagged;
    }
    // None gives null and one gives that camera. From two on the list cannot decide, because
    // enable order may differ from scene order.
    if (untagged <= 1) return first;
    // Several untagged cameras: the first in scene order, as a scene walk finds it.
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

CameraView Camera::View() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.width = static_cast<float>(Screen::width());
    v.height = static_cast<float>(Screen::height());
    return v;
}

}  // namespace engine

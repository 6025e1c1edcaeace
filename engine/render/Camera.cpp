#include "engine/render/Camera.h"

#include "engine/render/Screen.h"

namespace engine {

GS_REGISTER_COMPONENT(Camera);

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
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

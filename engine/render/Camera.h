// Camera: a perspective view from its object's transform (looking along local +Z). The main
// camera is the enabled camera on an active object tagged "MainCamera", else the first enabled one.
#pragma once

#include <vector>

#include "engine/render/CameraMath.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;   // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 500.0f;
    Color backgroundColor{0.45f, 0.65f, 0.9f, 1.0f};  // clear colour when the scene has no sky
    int depth = 0;  // among several enabled cameras the highest depth is drawn last (on top)

    template <class V>
    void Reflect(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("backgroundColor", backgroundColor);
        v("depth", depth);
    }

    static Camera* main();
    // The cameras that are enabled on active objects, in the order they were enabled; kept by the
    // cameras themselves so that finding the main camera walks no scene.
    static const std::vector<Camera*>& enabledCameras();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // The view at the current screen size (Screen::width/height).
    CameraView View() const;
    Vector3 WorldToScreenPoint(const Vector3& world) const { return View().WorldToScreenPoint(world); }
    Vector3 ScreenToWorldPoint(const Vector3& screen) const { return View().ScreenToWorldPoint(screen); }
    Ray ScreenPointToRay(const Vector2& screen) const { return View().ScreenPointToRay(screen); }
};

}  // namespace engine

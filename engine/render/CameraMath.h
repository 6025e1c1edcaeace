// Projection math shared by the Camera component, hit tests and tools; free of any GL or scene
// state so it can be tested on its own.
//
// Screen coordinates are window pixels with the origin at the bottom-left, +Y up (as Input reports
// them). A screen point's z is the distance in metres in front of the camera along its forward axis.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct CameraView {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};  // the camera looks along its local +Z
    float fieldOfView = 60.0f;        // vertical, degrees
    float nearClip = 0.3f;            // metres
    float farClip = 1000.0f;          // metres
    float width = 540.0f;             // viewport pixels
    float height = 960.0f;

    float aspect() const { return height > 0 ? width / height : 1.0f; }
    Vector3 forward() const { return rotation * Vector3(0, 0, 1); }
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;
    Matrix4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Inverse of WorldToScreenPoint: the world point at `screen.z` metres in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const;
};

}  // namespace engine

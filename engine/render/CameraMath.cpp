#include "engine/render/CameraMath.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Objects face +Z and an object's +X is its right, so the camera's own +X must come out as screen
// right. A right-handed look-at would put it on the left; the view therefore mirrors X, which
// turns front faces clockwise on screen (the renderer sets its front-face winding to match).
Matrix4 CameraView::ViewMatrix() const {
    const Vector3 f = rotation * Vector3(0, 0, 1);
    const Vector3 up = rotation * Vector3(0, 1, 0);
    return glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)) * glm::lookAtRH(position, position + f, up);
}

Matrix4 CameraView::ProjectionMatrix() const {
    return glm::perspectiveRH_NO(fieldOfView * math::kDeg2Rad, aspect(), nearClip, farClip);
}

Vector3 CameraView::WorldToScreenPoint(const Vector3& world) const {
    const Vector4 clip = ViewProjection() * Vector4(world, 1.0f);
    const float depth = glm::dot(world - position, forward());
    if (std::abs(clip.w) < 1e-8f) return {0, 0, depth};
    const Vector3 ndc = Vector3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, depth};
}

Vector3 CameraView::ScreenToWorldPoint(const Vector3& screen) const {
    const Ray r = ScreenPointToRay({screen.x, screen.y});
    // The ray leaves the camera; scale it so the point lies `screen.z` along forward.
    const float along = glm::dot(r.direction, forward());
    return position + r.direction * (along > 1e-6f ? screen.z / along : screen.z);
}

Ray CameraView::ScreenPointToRay(const Vector2& screen) const {
    const Matrix4 inv = glm::inverse(ViewProjection());
    const float nx = width > 0 ? screen.x / width * 2.0f - 1.0f : 0.0f;
    const float ny = height > 0 ? screen.y / height * 2.0f - 1.0f : 0.0f;
    Vector4 a = inv * Vector4(nx, ny, -1.0f, 1.0f);
    Vector4 b = inv * Vector4(nx, ny, 1.0f, 1.0f);
    const Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
    return {position, glm::normalize(pb - pa)};
}

}  // namespace engine

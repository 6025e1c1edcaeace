#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraMath.h"
#include "engine/render/Frustum.h"

namespace engine {
namespace {

// The camera view mirrors X and the light view is orthographic: both must cull on the correct side.
TEST(Frustum, KeepsSpheresTouchingTheVolumeAndDropsThoseWhollyOutside) {
    CameraView view;  // at the origin looking along +Z, 60 degrees vertically, portrait
    view.farClip = 100;
    const Frustum camera = Frustum::FromViewProjection(view.ViewProjection());
    const Frustum box =
        Frustum::FromViewProjection(glm::orthoRH_NO(-5.0f, 5.0f, -5.0f, 5.0f, 1.0f, 20.0f) *
                                    glm::lookAtRH(Vector3(0), Vector3(0, 0, -1), Vector3(0, 1, 0)));
    // At 10 m ahead the view is 3.25 m wide to either side and 5.77 m up and down.
    struct Case {
        const char* what;
        const Frustum* frustum;
        Vector3 centre;
        float radius;
        bool kept;
    };
    const Case cases[] = {
        {"ahead", &camera, {0, 0, 10}, 0.5f, true},
        {"behind", &camera, {0, 0, -2}, 0.5f, false},
        {"behind but reaching past the near plane", &camera, {0, 0, -0.2f}, 1.0f, true},
        {"right of the view", &camera, {4.5f, 0, 10}, 0.5f, false},
        {"left of the view", &camera, {-4.5f, 0, 10}, 0.5f, false},
        {"straddling the right edge", &camera, {3.5f, 0, 10}, 0.5f, true},
        {"above the view", &camera, {0, 7, 10}, 0.5f, false},
        {"beyond the far plane", &camera, {0, 0, 102}, 1.0f, false},
        {"inside the box", &box, {4, -4, -10}, 0.1f, true},
        {"beside the box", &box, {5.5f, 0, -10}, 0.4f, false},
        {"overlapping the box's side", &box, {5.5f, 0, -10}, 0.6f, true},
        {"past the box's far end", &box, {0, 0, -21}, 0.5f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frustum->IntersectsSphere(c.centre, c.radius), c.kept) << c.what;
}

}  // namespace
}  // namespace engine

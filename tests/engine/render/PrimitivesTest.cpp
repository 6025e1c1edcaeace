#include <gtest/gtest.h>

#include "engine/render/Primitives.h"

namespace engine {
namespace {

// Every triangle must wind counter-clockwise seen from outside (the renderer culls back faces):
// its geometric normal agrees with its vertex normals. Sizes follow the documented conventions.
TEST(Primitives, WindOutwardsAndHaveTheirDocumentedSize) {
    struct Case {
        MeshKind kind;
        Vector3 size;
    };
    const Case cases[] = {{MeshKind::Box, {1, 1, 1}},     {MeshKind::Sphere, {1, 1, 1}},
                          {MeshKind::Capsule, {1, 2, 1}}, {MeshKind::Cylinder, {1, 2, 1}},
                          {MeshKind::Cone, {1, 1, 1}},    {MeshKind::Plane, {10, 0, 10}},
                          {MeshKind::Quad, {1, 1, 0}}};
    for (const Case& c : cases) {
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse, MeshDetail::Proxy}) {
            const MeshData m = MakePrimitive(c.kind, detail);
            const std::string name(MeshKindName(c.kind));
            ASSERT_FALSE(m.indices.empty()) << name;
            ASSERT_EQ(m.indices.size() % 3, 0u) << name;
            int wrong = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const auto& a = m.vertices[m.indices[i]];
                const auto& b = m.vertices[m.indices[i + 1]];
                const auto& d = m.vertices[m.indices[i + 2]];
                const Vector3 n = glm::cross(b.position - a.position, d.position - a.position);
                if (glm::dot(n, a.normal + b.normal + d.normal) <= 0) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << name << " detail " << static_cast<int>(detail);
            const Vector3 size = m.BoundsMax() - m.BoundsMin();
            // Round shapes are polygons: their extent falls short of the radius between segments.
            EXPECT_NEAR(glm::distance(size, c.size), 0, 0.15) << name;
            EXPECT_NEAR(glm::length(m.BoundsMax() + m.BoundsMin()), 0, 1e-3) << name << " is centred";
        }
    }
    EXPECT_EQ(MeshKindFromName("Capsule"), MeshKind::Capsule);
    EXPECT_EQ(MeshKindFromName("teapot"), std::nullopt);
}

}  // namespace
}  // namespace engine

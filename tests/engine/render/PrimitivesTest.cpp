#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
        for (int variant = 0; variant < 5; ++variant) {  // the four details, then the Tiny shadow stand-in
            const MeshDetail detail = static_cast<MeshDetail>(std::min(variant, 3));
            const MeshData m =
                variant < 4 ? MakePrimitive(c.kind, detail) : MakeShadowPrimitive(c.kind, detail);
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

// Merging keeps every triangle corner where it was (and its normal, unless merging by position),
// and leaves no two vertices that should have become one.
TEST(MeshData, MergeVerticesKeepsTheTrianglesAndDropsTheDuplicates) {
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
        const MeshData m = MakePrimitive(static_cast<MeshKind>(k), MeshDetail::Coarse);
        for (bool positionOnly : {false, true}) {
            const MeshData merged = MergeVertices(m, positionOnly);
            const std::string what = std::string(MeshKindName(static_cast<MeshKind>(k))) +
                                     (positionOnly ? " by position" : " by position and normal");
            ASSERT_EQ(merged.indices.size(), m.indices.size()) << what;
            for (size_t i = 0; i < m.indices.size(); ++i) {
                const MeshVertex& a = m.vertices[m.indices[i]];
                const MeshVertex& b = merged.vertices[merged.indices[i]];
                EXPECT_LT(glm::distance(a.position, b.position), 1e-3f) << what;
                if (!positionOnly) {
                    EXPECT_LT(glm::distance(a.normal, b.normal), 1e-3f) << what;
                }
            }
            for (size_t i = 0; i < merged.vertices.size(); ++i)
                for (size_t j = i + 1; j < merged.vertices.size(); ++j) {
                    const MeshVertex& a = merged.vertices[i];
                    const MeshVertex& b = merged.vertices[j];
                    const bool same = glm::distance(a.position, b.position) < 1e-5f &&
                                      (positionOnly || glm::distance(a.normal, b.normal) < 1e-5f);
                    EXPECT_FALSE(same) << what << ": vertices " << i << " and " << j;
                }
        }
    }
    // A capsule's poles, seam and the rings where its caps meet its side are shared.
    const MeshData capsule = MakePrimitive(MeshKind::Capsule, MeshDetail::Coarse);
    const int seg = RoundSegments(MeshDetail::Coarse);
    EXPECT_EQ(MergeVertices(capsule, false).vertices.size(), static_cast<size_t>(2 + 4 * seg));
}

// A coarser detail is only chosen where its outline stays within a pixel of the circle, and the
// detail never gets finer as the part gets smaller.
TEST(Primitives, DetailForScreenSizeKeepsTheOutlineWithinAPixel) {
    constexpr float kPi = 3.14159265f;
    MeshDetail previous = MeshDetail::Full;
    for (float r = 200.0f; r > 0.25f; r *= 0.97f) {
        const MeshDetail d = DetailForScreenRadius(r);
        const float error = r * (1.0f - std::cos(kPi / static_cast<float>(RoundSegments(d))));
        if (d != MeshDetail::Full) {
            EXPECT_LE(error, 1.0f) << r << " px";
        }
        EXPECT_GE(static_cast<int>(d), static_cast<int>(previous)) << r << " px";
        previous = d;
    }
    EXPECT_EQ(previous, MeshDetail::Tiny);
    EXPECT_EQ(DetailForScreenRadius(100.0f), MeshDetail::Full);
}

}  // namespace
}  // namespace engine

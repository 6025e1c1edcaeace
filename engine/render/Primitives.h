// The primitive shapes a MeshRenderer can show, generated procedurally. Sizes follow the usual
// engine conventions so scene files can scale them by intuition:
//   box       1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   capsule   height 2 (along Y), radius 0.5, centred
//   cylinder  height 2 (along Y), radius 0.5, centred
//   cone      height 1 (along Y, tip up), base radius 0.5, centred
//   plane     10 x 10 on XZ, facing +Y
//   quad      1 x 1 on XY, facing -Z (towards a camera looking along +Z)
#pragma once

#include <optional>
#include <string_view>

#include "engine/render/MeshData.h"

namespace engine {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Count };

std::string_view MeshKindName(MeshKind kind);                     // "box", "sphere", ...
std::optional<MeshKind> MeshKindFromName(std::string_view name);  // case-insensitive

// Level of detail of round shapes: Full when large on screen, Coarse when small, Proxy when a few
// pixels across, Tiny when two or three (a square cross-section; a sphere as a double square
// pyramid, 8 triangles). Shadow maps use Proxy or Tiny by
// the part's size in shadow texels.
enum class MeshDetail { Full, Coarse, Proxy, Tiny };
MeshData MakePrimitive(MeshKind kind, MeshDetail detail = MeshDetail::Full);
// What a shadow map draws for a part at `detail` (Proxy or Tiny): the primitive itself.
MeshData MakeShadowPrimitive(MeshKind kind, MeshDetail detail);

// Segments around the axis of a round shape at `detail`.
int RoundSegments(MeshDetail detail);
// The coarsest detail whose outline stays within a pixel of the true circle for a round part whose
// radius covers `pixels` on screen.
MeshDetail DetailForScreenRadius(float pixels);

}  // namespace engine

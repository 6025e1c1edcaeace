// GLSL 330 sources of the renderer's programs. Kept in code rather than asset files so a build
// can always draw, even when the assets folder is missing or broken.
#pragma once

namespace engine::shaders {

// Lit and unlit surfaces share a vertex stage; attributes 3..6 are the instance's model matrix and
// 7 its colour.
extern const char* const kSurfaceVertex;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
// Parts put into world space on the CPU (Renderer3D's stream): position, normal and colour per
// vertex, no texture coordinates; the lit stage without them, and the shadow stage's counterpart.
extern const char* const kStreamVertex;
extern const char* const kLitStreamFragment;
extern const char* const kShadowStreamVertex;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Camera-facing ribbons and particle quads, expanded on the CPU, alpha blended.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;

}  // namespace engine::shaders

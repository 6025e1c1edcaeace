/*
 * Holds the GLSL text of the programs for surfaces, shadows, the sky and effects. A vertex and a
 * fragment stage link by the names and types of their varyings, so a change to an `out` in one
 * string needs the same change in each partner's `in`. The lit and unlit stages are joined from
 * pieces when the program starts, and their exported pointers look into those strings. Definitions
 * therefore run top to bottom: each string before its pointer, and the lit source before the
 * stream variant cut from it.
 */
#include "engine/render/BuiltinShaders.h"

#include <string>

namespace engine::shaders {

// Dividing by the squared scale and then applying the matrix leaves n / scale: with x scaled by 2,
// n.x becomes n.x / 4 * 2 = n.x / 2. The 1e-8 floor keeps an axis scaled to zero from dividing by
// zero. The result isn't unit length; the lit stage normalises it.
const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;  // one colour per instance: flat saves llvmpipe's setup the interpolation
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    // Exact normals for rotation times scale without an inverse per vertex: n / scale^2.
    vec3 s2 = vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz),
                   dot(iModel[2].xyz, iModel[2].xyz));
    vNormal = mat3(iModel) * (aNormal / max(s2, vec3(1e-8)));
    vWorld = w.xyz;
    vUv = aUv * uUvScale;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";

// Fog, grid and texture sampling shared by both surface fragment stages.
namespace {
// Uses vColor, vUv and vWorld, so it must be joined in after their declarations. In the grid, d is
// the distance to the nearest line in pixels: g = 2.1 gives 0.1 cells, divided by the cells one
// pixel covers, and the line fades out within one pixel. Fog over a range of 10 to 50 is half in
// at distance 30; the 1e-3 floor covers a range of no length.
const char* const kSurfaceCommon = R"(
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform float uFogOn;
uniform float uGridSpacing;
uniform vec4 uGridColor;
vec4 baseColor() {
    vec4 c = vColor;
    if (uHasTexture != 0) c *= texture(uTexture, vUv);
    if (uGridSpacing > 0.0) {
        vec2 g = vWorld.xz / uGridSpacing;
        vec2 d = abs(fract(g - 0.5) - 0.5) / fwidth(g);
        float line = 1.0 - min(min(d.x, d.y), 1.0);
        c.rgb = mix(c.rgb, uGridColor.rgb, line * uGridColor.a);
    }
    return c;
}
vec3 applyFog(vec3 c) {
    float dist = length(vWorld - uCameraPos);
    float f = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0) * uFogOn;
    return mix(c, uFogColor.rgb, f * uFogColor.a);
}
)";
}  // namespace

// Shadow dims only the directional light, never the ambient, and points outside the map count as
// lit. The depth bias grows from 0.0015 on faces towards the light to 0.0045 at grazing angles,
// where a surface would otherwise shadow itself. Back faces flip their normal, so both sides of a
// thin part are lit properly.
const std::string kLitSource = std::string(R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
uniform mat4 uLightViewProj;
uniform vec3 uLightDir;
uniform vec4 uLightColor;
uniform vec4 uAmbientSky;
uniform vec4 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
)") + kSurfaceCommon + R"(
float shadowFactor(float ndl) {
    if (uShadowStrength <= 0.0) return 1.0;
    // From the world position rather than a fourth varying: setup on the main thread pays per
    // interpolated attribute, the fragment threads have time to spare.
    vec3 p = (uLightViewProj * vec4(vWorld, 1.0)).xyz * 0.5 + 0.5;  // orthographic: w = 1
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - ndl);
    // Percentage-closer filtering with two bilinear compare taps (each filters 2x2 texels) a
    // texel and a half apart, their axis turned a quarter per pixel in a checkerboard: a shadow
    // edge fades over about two texels instead of showing the map's stair steps, at the cost of one
    // extra tap, which is what a software rasteriser can afford per pixel.
    vec2 o = (mod(gl_FragCoord.x + gl_FragCoord.y, 2.0) < 1.0 ? vec2(0.75, 0.3) : vec2(-0.3, 0.75)) * uShadowTexel;
    float z = p.z - bias;
    float lit = 0.5 * (texture(uShadowMap, vec3(p.xy + o, z)) + texture(uShadowMap, vec3(p.xy - o, z)));
    return mix(1.0, lit, uShadowStrength);
}
void main() {
    vec4 base = baseColor();
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5);
    vec3 light = ambient + uLightColor.rgb * uLightColor.a * ndl * shadowFactor(ndl);
    fragColor = vec4(applyFog(base.rgb * light), base.a);
}
)";
// Points into kLitSource, which must stay unmodified for as long as the pointer is used.
const char* const kLitFragment = kLitSource.c_str();

// A flat colour comes from a single vertex of each triangle, so all three should carry the same
// one.
const char* const kStreamVertex = R"(
layout(location = 0) in vec3 aPos;     // world space
layout(location = 1) in vec3 aNormal;  // world space, not normalised
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The lit stage with texture coordinates as a constant: one interpolated attribute fewer to set up
// per triangle (streamed parts have no texture).
const std::string kLitStreamSource = [] {
    std::string s = kLitSource;
    const std::string uv = "in vec2 vUv;";
    // The text must match the declaration in kLitSource exactly: if it isn't found, replace throws
    // during static initialisation and the program ends. The constant keeps the name vUv because
    // baseColor still refers to it.
    s.replace(s.find(uv), uv.size(), "const vec2 vUv = vec2(0.0);");
    return s;
}();
const char* const kLitStreamFragment = kLitStreamSource.c_str();

const char* const kShadowStreamVertex = R"(
layout(location = 0) in vec3 aPos;  // world space
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
)";

// Declares vNormal without using it, to mirror the outputs of kSurfaceVertex.
const std::string kUnlitSource = std::string(R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
)") + kSurfaceCommon + R"(
void main() {
    vec4 base = baseColor();
    fragColor = vec4(applyFog(base.rgb), base.a);
}
)";
const char* const kUnlitFragment = kUnlitSource.c_str();

// The attributes keep the locations they have in kSurfaceVertex, so the same vertex and instance
// layout fits both.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (iModel * vec4(aPos, 1.0)); }  // two matrix-vector products, not a matrix product
)";

// Writes no colour; the depth of each fragment is stored without any code here.
const char* const kShadowFragment = R"(
void main() {}
)";

// Needs no vertex buffer: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one triangle that covers
// the whole screen.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // at the far plane: passes LEQUAL only where nothing was drawn
}
)";

// The pixel's near and far points are unprojected, and their difference is the view direction.
// Below the horizon the ground colour is reached in full at h = -1/6, roughly 10 degrees down.
const char* const kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
uniform vec4 uSkyGround;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uSkyHorizon.rgb, uSkyTop.rgb, pow(clamp(h, 0.0, 1.0), 0.6))
                      : mix(uSkyHorizon.rgb, uSkyGround.rgb, clamp(-h * 6.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// The colour is interpolated here, not flat, so it can fade between vertices.
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Opacity is full out to 0.55 of the radius and zero from 1 on, so a quad's corners (r about 1.41)
// are discarded. Fog changes the colour only, not the alpha.
const char* const kEffectFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform float uFogOn;
void main() {
    // uv (0.5, 0.5) is a ribbon's centre line; particle quads span 0..1 and fade to a soft disc.
    float r = length(vUv * 2.0 - 1.0);
    float shape = 1.0 - smoothstep(0.55, 1.0, r);
    float dist = length(vWorld - uCameraPos);
    float f = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0) * uFogOn;
    vec4 c = vColor;
    c.rgb = mix(c.rgb, uFogColor.rgb, f * uFogColor.a);
    fragColor = vec4(c.rgb, c.a * shape);
    if (fragColor.a <= 0.003) discard;
}
)";

}  // namespace engine::shaders

/*
 * Keeps the GLSL text of each drawing stage as compile-time strings, every one starting with the
 * shared version line. The shadow pair fills a depth map, which the mesh fragment stage samples to
 * darken sunlight on instanced shapes; the sky pair fills the background, and the upscale pair
 * stretches the finished view over the window. Mesh and sky colours are worked out in linear space
 * and encoded with a 1/2.2 power at their end, so the later stages pass colours through unchanged.
 * The label vertex stage has outputs that match the inputs of the UI fragment stage.
 */
#pragma once
/// GLSL sources of the renderer (OpenGL 3.3 core; GLSL ES 3.00 for WebGL2 in the web build, the
/// same sources under another version line). Internal to engine/render.

#ifdef __EMSCRIPTEN__
#define CC_GLSL_VERSION \
  "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;"
#else
// The macro has no newline at its end: the line break right after each opening R"( finishes the
// line. Switches such as SHADOW_TAPS must go in after this text, because GLSL wants #version ahead
// of any other code.
#define CC_GLSL_VERSION "#version 330 core"
#endif

namespace cc::shaders {

// Instanced primitives. Colours arrive in sRGB and are lit in linear space. The renderer puts the
// level's switches after the version line: FAST_NORMALS (normal matrix from the column lengths,
// exact without shear), SHADOW_TAPS (0: no shadows, 4 or 12 filter taps) and DETAIL (surface noise
// and highlights).
inline constexpr const char* kMeshVertex = CC_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;  // x emissive, y receives shadows, z variation 0..1
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vColor;
out vec2 vParams;
void main() {
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = model * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
#if FAST_NORMALS
  mat3 m3 = mat3(model);
  vNormal = m3 * (aNormal / vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2])));
#else
  vNormal = transpose(inverse(mat3(model))) * aNormal;
#endif
  // A little brightness variation per object so that repeated shapes do not look stamped out.
  vColor = pow(iColor.rgb, vec3(2.2)) * (0.92 + 0.16 * iParams.z);
  vParams = iParams.xy;
  gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kMeshFragment = CC_GLSL_VERSION R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vColor;
in vec2 vParams;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;        // direction the light travels
uniform vec3 uSunColor;      // linear, intensity applied
uniform vec3 uAmbientSky;    // linear
uniform vec3 uAmbientGround; // linear
uniform vec3 uFogColor;      // linear
uniform vec2 uFog;           // start, end in metres
uniform float uShadowStrength;
uniform int uShadowOn;
uniform mat4 uShadowMatrix;  // world to shadow-map texture space
uniform float uShadowTexel;  // shadow-map texel in texture units
uniform float uShadowWorldTexel; // one shadow texel in metres
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

#if SHADOW_TAPS == 12
const vec2 kTaps[12] = vec2[](vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457),
  vec2(-0.203, 0.621), vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767),
  vec2(0.185, -0.893), vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));
const float kTapSpread = 1.8;
#elif SHADOW_TAPS == 4
const vec2 kTaps[4] = vec2[](vec2(-0.62, -0.24), vec2(0.24, -0.62), vec2(0.62, 0.24), vec2(-0.24, 0.62));
const float kTapSpread = 1.5;
#endif

float SunVisibility(vec3 n, float ndl) {
#if SHADOW_TAPS > 0
  if (uShadowOn == 0 || vParams.y < 0.5) return 1.0;
  // Offset along the normal (more at grazing light) against self-shadowing.
  vec3 p = vWorldPos + n * uShadowWorldTexel * (1.2 + 2.0 * (1.0 - ndl));
  vec4 s = uShadowMatrix * vec4(p, 1.0);
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int i = 0; i < SHADOW_TAPS; ++i) sum += texture(uShadowMap, vec3(s.xy + kTaps[i] * uShadowTexel * kTapSpread, s.z - 0.0004));
  float vis = sum / float(SHADOW_TAPS);
  // Fade out towards the edge of the covered area instead of cutting off.
  vec2 edge = min(s.xy, 1.0 - s.xy);
  float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
  return mix(1.0, vis, fade);
#else
  return 1.0;
#endif
}

float Hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
// Smooth value noise, 0..1: breaks up large flat surfaces so they read as worn material.
float Noise(vec3 p) {
  vec3 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x), mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y);
  float b = mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x), mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 l = -uSunDir;
#if DETAIL
  vec3 albedo = vColor * (0.9 + 0.12 * Noise(vWorldPos * 0.45) + 0.06 * Noise(vWorldPos * 2.3));
#else
  vec3 albedo = vColor * 0.99;  // the noise's mean
#endif
  float ndl = max(dot(n, l), 0.0);
  float vis = ndl > 0.0 ? SunVisibility(n, ndl) : 1.0;
  float sun = ndl * (1.0 - uShadowStrength * (1.0 - vis));
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
#if DETAIL
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 h = normalize(l + v);
  float specular = pow(max(dot(n, h), 0.0), 40.0) * 0.22 * sun;
#else
  float specular = 0.0;
#endif
  vec3 lit = albedo * (uSunColor * sun + ambient) + uSunColor * specular;
  lit = mix(lit, vColor, clamp(vParams.x, 0.0, 1.0));
  float d = length(uCameraPos - vWorldPos);
  float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  lit = mix(lit, uFogColor, f * (2.0 - f));
  // Soft shoulder so bright sunlit walls do not clip flat.
  lit = lit / (1.0 + max(lit - 0.8, 0.0));
  fragColor = vec4(pow(lit, vec3(1.0 / 2.2)), 1.0);
}
)";

// The instance matrix sits at locations 2 to 5 as in kMeshVertex, and location 1, the normal, is
// left out. Both stages must place a shape identically, or its shadow would come away from it.
inline constexpr const char* kShadowVertex = CC_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// Nothing is output here because the depth written by the rasteriser is the whole result.
inline constexpr const char* kShadowFragment = CC_GLSL_VERSION R"(
void main() {}
)";

// Full-screen sky gradient with a sun glow, drawn at the far plane.
inline constexpr const char* kSkyVertex = CC_GLSL_VERSION R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's view ray comes from unprojecting its far-plane point and subtracting the camera
// position, so uInvViewProj and uCameraPos must describe the same camera. Both halves meet at
// uHorizon when d.y is 0, which avoids a seam. Upwards the blend is quick at first (d.y = 0.1 is
// already about 28% uTop); downwards uGround is reached at d.y = -0.2. The power of 900 makes the
// small sun disc and the power of 24 the wide glow.
inline constexpr const char* kSkyFragment = CC_GLSL_VERSION R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;  // linear
uniform vec3 uTop;       // linear
uniform vec3 uHorizon;   // linear
uniform vec3 uGround;    // linear
out vec4 fragColor;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w - uCameraPos);
  vec3 c;
  if (d.y >= 0.0) c = mix(uHorizon, uTop, pow(d.y, 0.55));
  else c = mix(uHorizon, uGround, clamp(-d.y * 5.0, 0.0, 1.0));
  float s = max(dot(d, -uSunDir), 0.0);
  c += uSunColor * (pow(s, 900.0) * 3.0 + pow(s, 24.0) * 0.12);
  fragColor = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)";

// 2D UI and world text: R8 images are alpha masks, RGBA8 images are colour.
inline constexpr const char* kUiVertex = CC_GLSL_VERSION R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = CC_GLSL_VERSION R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaMask;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = uAlphaMask != 0 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// The world view drawn at a smaller size, stretched over the window with linear filtering.
inline constexpr const char* kUpscaleVertex = CC_GLSL_VERSION R"(
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The vertex stage's single triangle reaches past the window, so vUv runs from 0 to 1 over the
// visible part. The sampled colour is already gamma encoded, and a second encoding would wash it
// out.
inline constexpr const char* kUpscaleFragment = CC_GLSL_VERSION R"(
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTex, vUv).rgb, 1.0); }
)";

// Glyph quads in the world: positions in world space, same colour rules as the UI.
inline constexpr const char* kLabelVertex = CC_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

}  // namespace cc::shaders

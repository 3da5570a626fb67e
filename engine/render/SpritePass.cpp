/*
 * Turns the sprites of a world's active renderers into one batch of blended quads, tested against
 * the depth buffer but not written to it. Init builds the program and buffers on a current GL
 * context and Release frees them; between the two, Draw can run each frame. Draw culls sprites on
 * the CPU, sorts them far to near, expands each into four vertices and submits them together.
 * Premultiplied colour lets additive and alpha sprites share that one call, so the sort holds
 * across both kinds.
 */
#include "engine/render/SpritePass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteRenderer.h"

namespace cc {

namespace {

// A frame draws at most this many sprites (the nearest win when there are more).
constexpr size_t kMaxSprites = 16384;

// The attribute locations must match the pointers set in Init. Fog eases out with distance: with
// uFog = (10, 30) and a vertex 20 m away, f is 0.5 and vFog is 0.5 * 1.5 = 0.75. An end not beyond
// the start gives no fog, which also avoids dividing by zero.
constexpr const char* kSpriteVertex = CC_GLSL_VERSION R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aCorner;  // xy: corner turning with the sprite, zw: the same on screen axes
layout(location = 2) in vec4 aColor;   // sRGB, shown alpha
layout(location = 3) in vec4 aParams;  // seed, softness, noise, additive
layout(location = 4) in vec2 aShade;   // share of the background hidden, light from above
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec2 uFog;                     // start, end in metres
out vec4 vCorner;
out vec4 vColor;
out vec4 vParams;
out vec2 vShade;
out float vFog;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vParams = aParams;
  vShade = aShade;
  float d = length(uCameraPos - aPos);
  float f = uFog.y > uFog.x ? clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
  vFog = f * (2.0 - f);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A round puff with a soft edge; value noise breaks up its outline and its inside. Alpha sprites
// facing the camera are lit from above; additive ones are hotter (whiter) at the middle. Output is
// premultiplied: an additive sprite writes only its `cover` share of alpha (none: pure light added
// to what is behind it), under the same blending as the alpha sprites.
constexpr const char* kSpriteFragment = CC_GLSL_VERSION R"(
in vec4 vCorner;
in vec4 vColor;
in vec4 vParams;
in vec2 vShade;
in float vFog;
uniform vec3 uFogColor;  // sRGB
out vec4 fragColor;
// A hash without sin(), which is slow on software rasterisers and imprecise on some GPUs.
float Hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
  vec2 c = vCorner.xy;
  float r = length(c);
  // Past the reach of the noisy edge: the quad's corners cost no noise.
  if (r > 1.0 + 0.5 * vParams.z) discard;
  vec2 o = vec2(fract(vParams.x * 0.1731) * 97.0, fract(vParams.x * 0.3117) * 89.0);
  float n = Noise(c * 2.3 + o) * 0.65 + Noise(c * 5.7 - o.yx) * 0.35;
  float soft = max(vParams.y, 0.02);
  float edge = r + (n - 0.5) * vParams.z;
  float shape = 1.0 - smoothstep(1.0 - soft, 1.0, edge);
  if (shape <= 0.002) discard;
  float a = clamp(vColor.a, 0.0, 1.0) * shape;
  if (vParams.w > 0.5) {
    float core = 1.0 - smoothstep(0.0, 0.75, r);
    vec3 rgb = mix(vColor.rgb, vec3(1.0, 0.96, 0.85), core * 0.35) * (0.4 + 1.1 * n);
    a *= 1.0 - vFog;
    fragColor = vec4(rgb * a, a * vShade.x);
  } else {
    float light = mix(1.0, 0.78 + 0.3 * (vCorner.w * 0.5 + 0.5), vShade.y);
    vec3 rgb = vColor.rgb * light * (0.82 + 0.36 * n);
    rgb = mix(rgb, uFogColor, vFog);
    fragColor = vec4(rgb * a, a);
  }
}
)";

// Rejects a sphere only when it lies wholly behind one plane. The planes are not normalised, so
// the radius is scaled by the normal's length: with length 2 and r = 3 the limit is -6. A sphere
// just outside a frustum corner may still pass, which costs only an unseen quad.
bool InView(const Vec4 (&planes)[6], const Vec3& c, float r) {
  for (const Vec4& p : planes) {
    if (glm::dot(Vec3(p), c) + p.w < -r * glm::length(Vec3(p))) return false;
  }
  return true;
}

}  // namespace

// Needs a current GL context, and Release before it is run again, because the stored names are
// overwritten. The vertex array records the attribute layout and the index buffer binding, so Draw
// has only to bind mVao. Each attribute pointer captures the array buffer bound at that moment,
// hence mVbo is bound first.
void SpritePass::Init() {
  mProgram = LinkProgram(kSpriteVertex, kSpriteFragment);
  mViewProj = glGetUniformLocation(mProgram, "uViewProj");
  mCameraPos = glGetUniformLocation(mProgram, "uCameraPos");
  mFog = glGetUniformLocation(mProgram, "uFog");
  mFogColor = glGetUniformLocation(mProgram, "uFogColor");
  glGenVertexArrays(1, &mVao);
  glGenBuffers(1, &mVbo);
  glGenBuffers(1, &mIbo);
  glBindVertexArray(mVao);
  glBindBuffer(GL_ARRAY_BUFFER, mVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, params)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, shade)));
  glBindVertexArray(0);
  // The new index buffer has no storage yet; zero makes the first Draw with visible sprites fill
  // it.
  mIndexQuads = 0;
}

// Needs the GL context that owns the objects. Zeroing the names makes a second call harmless and
// turns Draw into a no-op until Init runs again.
void SpritePass::Release() {
  if (mProgram) glDeleteProgram(mProgram);
  if (mVao) glDeleteVertexArrays(1, &mVao);
  if (mVbo) glDeleteBuffers(1, &mVbo);
  if (mIbo) glDeleteBuffers(1, &mIbo);
  mProgram = mVao = mVbo = mIbo = 0;
  mIndexQuads = 0;
}

void SpritePass::Draw(World& world, const SpriteView& view, GlState& st, RenderStats& stats) {
  if (!mProgram) return;
  const auto& renderers = SpriteRenderer::All();
  mItems.clear();
  const Mat4& m = view.viewProj;
  // glm matrices are indexed column first, so a row is gathered across the four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside when -w <= x, y, z <= w in clip space; each sum or difference of rows is one
  // of those tests, positive on the inner side.
  const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (uint32_t ri = 0; ri < uint32_t(renderers.size()); ++ri) {
    const SpriteRenderer* r = renderers[ri];
    // The renderer list is not limited to one world, so those of other worlds are skipped here.
    if (r->sprites.empty() || !r->IsActiveAndEnabled() || &r->GetWorld() != &world) continue;
    for (uint32_t si = 0; si < uint32_t(r->sprites.size()); ++si) {
      const Sprite& s = r->sprites[si];
      // Written as a negated test so that a NaN size is dropped along with zero and negative ones.
      if (!(s.size > 0.0f)) continue;
      const float alpha = r->ShownAlpha(s, view.eye);
      if (alpha < 1.0f / 512.0f) continue;
      const float radius = 0.5f * s.size;
      // A broken number would break the sort's order: such a sprite is left out.
      const float depth = glm::dot(s.position - view.eye, view.forward);
      if (!std::isfinite(depth) || !std::isfinite(radius)) continue;
      // The quad's corners reach radius * sqrt 2 from the centre.
      if (!InView(planes, s.position, radius * 1.4143f)) continue;
      mItems.push_back({depth, ri, si, alpha});
    }
  }
  if (mItems.empty()) return;
  if (mItems.size() > kMaxSprites) {
    // Only splits off the nearest kMaxSprites, without ordering them; the full sort then runs on
    // the kept ones.
    std::nth_element(mItems.begin(), mItems.begin() + std::ptrdiff_t(kMaxSprites), mItems.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    mItems.resize(kMaxSprites);
  }
  // Back to front; ties keep a fixed order so frames do not flicker.
  std::sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.renderer != b.renderer ? a.renderer < b.renderer : a.sprite < b.sprite;
  });

  mVertices.resize(mItems.size() * 4);
  static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (size_t i = 0; i < mItems.size(); ++i) {
    const Item& it = mItems[i];
    const SpriteRenderer& r = *renderers[it.renderer];
    const Sprite& s = r.sprites[it.sprite];
    const float radius = 0.5f * s.size;
    const float cs = std::cos(s.rotation), sn = std::sin(s.rotation);
    const Vec4 color(s.color.r, s.color.g, s.color.b, it.alpha);
    const bool additive = r.blend == SpriteBlend::Additive;
    // Noise shifts the outline by up to half its value each way: 0.4 puts the edge between 0.8 and
    // 1.2 of the radius. A negative value would shrink the shader's early discard radius, so it is
    // held at zero.
    const Vec4 params(s.seed, Clamp(r.softness, 0.0f, 1.0f), std::max(r.noise, 0.0f), additive ? 1.0f : 0.0f);
    // Cover 0 leaves the background whole under the added light; cover 1 hides it as an alpha
    // sprite would. Light from above is for camera-facing sprites, whose corner axes match the
    // screen's.
    const Vec2 shade(additive ? Clamp(r.cover, 0.0f, 1.0f) : 1.0f, !additive && r.faceCamera ? 1.0f : 0.0f);
    // Facing the camera, or lying flat facing up.
    const Vec3 right = r.faceCamera ? view.right : Vec3(1, 0, 0), up = r.faceCamera ? view.up : Vec3(0, 0, 1);
    for (int k = 0; k < 4; ++k) {
      const float u = kCorners[k][0], w = kCorners[k][1];
      // A quarter turn (cs = 0, sn = 1) takes corner (1, -1) to (1, 1).
      const float x = u * cs - w * sn, y = u * sn + w * cs;  // the corner on screen axes
      mVertices[i * 4 + size_t(k)] = {s.position + (right * x + up * y) * radius, Vec4(u, w, x, y), color, params,
                                      shade};
    }
  }

  // The index buffer binding belongs to the bound vertex array, so this must come before the
  // upload below.
  st.BindVertexArray(mVao);
  if (mIndexQuads < mItems.size()) {
    // The indices depend only on the quad count, so they are uploaded again only on growth. At
    // least doubling keeps that rare: from 100 quads, a need of 120 makes room for 200.
    mIndexQuads = std::max(mItems.size(), mIndexQuads * 2);
    std::vector<uint32_t> indices(mIndexQuads * 6);
    for (size_t q = 0; q < mIndexQuads; ++q) {
      // Quad 1 starts at vertex 4 and gives triangles 4, 5, 6 and 4, 6, 7.
      const uint32_t b = uint32_t(q * 4);
      const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q * 6));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, mVbo);
  // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for a
  // draw still reading the old one.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mVertices.size() * sizeof(Vertex)), mVertices.data(), GL_STREAM_DRAW);

  st.Enable(GL_DEPTH_TEST, true);
  glDepthFunc(GL_LEQUAL);
  // With depth writes on, the transparent rim of one sprite could hide others drawn after it.
  st.DepthMask(false);
  // Flat quads wind the opposite way to camera-facing ones when seen from above, so culling could
  // drop them.
  st.Enable(GL_CULL_FACE, false);
  st.Enable(GL_BLEND, true);
  st.PremultipliedBlendFunc();
  st.UseProgram(mProgram);
  glUniformMatrix4fv(mViewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniform3fv(mCameraPos, 1, glm::value_ptr(view.eye));
  glUniform2f(mFog, view.fogStart, view.fogEnd);
  glUniform3fv(mFogColor, 1, glm::value_ptr(view.fogColor));
  // Counts only this frame's quads; the index buffer may hold more.
  glDrawElements(GL_TRIANGLES, GLsizei(mItems.size() * 6), GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  stats.triangles += (long long)(mItems.size() * 2);
  stats.sprites += int(mItems.size());
  // Blending and depth writes are put back, as a depth clear is also blocked while the mask is
  // off. Culling stays off and the depth function stays GL_LEQUAL.
  st.Enable(GL_BLEND, false);
  st.DepthMask(true);
}

}  // namespace cc

/*
 * Keeps one process-wide list of live sprite renderers, which the constructor joins and the
 * destructor leaves, and works out how opaque a sprite looks from the eye.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Registration.h"

namespace cc {

CC_REGISTER_COMPONENT(SpriteRenderer, cc::Component) {
  t.Field("blend", &SpriteRenderer::blend);
  t.Field("softness", &SpriteRenderer::softness);
  t.Field("noise", &SpriteRenderer::noise);
  t.Field("nearFade", &SpriteRenderer::nearFade);
  t.Field("cover", &SpriteRenderer::cover);
  t.Field("faceCamera", &SpriteRenderer::faceCamera);
}

namespace {
std::vector<SpriteRenderer*>& SpriteList() {
  static std::vector<SpriteRenderer*> list;
  return list;
}
}  // namespace

SpriteRenderer::SpriteRenderer() { SpriteList().push_back(this); }
SpriteRenderer::~SpriteRenderer() { std::erase(SpriteList(), this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return SpriteList(); }

// The smoothstep of the distance between one radius and `fadeRadii` radii. With radius 0.5 and
// fadeRadii 2.5 the ramp runs from 0.5 to 1.25, so distance 0.875 gives 0.5. Both lower bounds
// keep the divisor above zero.
float SpriteRenderer::NearFade(float distance, float radius, float fadeRadii) {
  if (fadeRadii <= 0.0f) return 1.0f;
  radius = std::max(radius, 0.001f);
  const float start = radius, end = radius * std::max(fadeRadii, 1.0f + 1e-3f);
  const float t = std::clamp((distance - start) / (end - start), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float SpriteRenderer::ShownAlpha(const Sprite& s, const Vec3& eye) const {
  if (!(s.color.a > 0.0f)) return 0.0f;  // also a NaN
  const float a = std::min(s.color.a, 1.0f);
  return a * NearFade(glm::distance(eye, s.position), 0.5f * s.size, nearFade);
}

}  // namespace cc

// The near-camera fade of sprites: nothing while the eye is inside a sprite, all from the set
// distance on, steadily in between.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SpriteRenderer.h"

namespace cc::test {
namespace {

struct FadeCase {
  float distance, radius, fadeRadii, expected;
};

TEST(SpriteNearFade, fade_should_hideSpritesAroundTheEyeAndShowThemFromItsDistance) {
  const FadeCase cases[] = {
      {0.0f, 2.0f, 2.5f, 0.0f},   // eye at the centre
      {2.0f, 2.0f, 2.5f, 0.0f},   // on its rim
      {5.0f, 2.0f, 2.5f, 1.0f},   // at the fade's end
      {40.0f, 2.0f, 2.5f, 1.0f},  // far away
      {3.5f, 2.0f, 2.5f, 0.5f},   // half way
      {0.0f, 2.0f, 0.0f, 1.0f},   // no fade
      {0.0f, 0.0f, 2.5f, 0.0f},   // a sprite of no size seen from its place
  };
  for (const FadeCase& c : cases) {
    EXPECT_NEAR(SpriteRenderer::NearFade(c.distance, c.radius, c.fadeRadii), c.expected, 1e-4f)
        << c.distance << " m from a sprite of " << c.radius << " m, fade " << c.fadeRadii;
  }
  float last = 0.0f;
  for (float d = 0.0f; d < 6.0f; d += 0.05f) {
    const float f = SpriteRenderer::NearFade(d, 2.0f, 2.5f);
    ASSERT_GE(f, last) << d;
    last = f;
  }
}

TEST(SpriteNearFade, shownAlpha_should_applyTheFadeToTheSpritesOwnAlpha) {
  SpriteRenderer r;
  r.nearFade = 2.0f;
  const Sprite s{{0, 0, 10}, 2.0f, {1, 1, 1, 0.5f}, 0.0f, 0.0f};
  EXPECT_NEAR(r.ShownAlpha(s, {0, 0, 0}), 0.5f, 1e-6f);
  EXPECT_EQ(r.ShownAlpha(s, {0, 0, 9.5f}), 0.0f);
  Sprite over = s;
  over.color.a = 3.0f;
  EXPECT_EQ(r.ShownAlpha(over, {0, 0, 0}), 1.0f) << "never more than opaque";
  over.color.a = std::nanf("");
  EXPECT_EQ(r.ShownAlpha(over, {0, 0, 0}), 0.0f) << "a broken alpha shows nothing";
}

}  // namespace
}  // namespace cc::test

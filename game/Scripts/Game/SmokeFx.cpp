/*
 * Simulates a cloud of puffs without stepping each one: Start gives every puff its fixed random
 * traits, and Draw computes position, size, colour and opacity directly from the shared age.
 * Update only advances that age. The centre is read once in Start, so the smoke stays put if its
 * object moves later.
 */
#include "Scripts/Game/SmokeFx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "Scripts/Game/FxRandom.h"

using namespace cc;

CC_REGISTER_COMPONENT(SmokeFx, cc::Component) {
  t.Field("count", &SmokeFx::count);
  t.Field("delay", &SmokeFx::delay);
  t.Field("stagger", &SmokeFx::stagger);
  t.Field("lifeTime", &SmokeFx::lifeTime);
  t.Field("startSize", &SmokeFx::startSize);
  t.Field("endSize", &SmokeFx::endSize);
  t.Field("riseSpeed", &SmokeFx::riseSpeed);
  t.Field("spreadSpeed", &SmokeFx::spreadSpeed);
  t.Field("maxAlpha", &SmokeFx::maxAlpha);
  t.Field("startColor", &SmokeFx::startColor);
  t.Field("endColor", &SmokeFx::endColor);
}

float SmokeFx::PuffAlpha(float age, float life) const {
  if (age <= 0.0f || life <= 0.0f || age >= life) return 0.0f;
  const float t = age / life;
  // With maxAlpha 0.6, a puff has opacity 0.3 at 6% of its life, 0.6 at 20% and 0.45 at 67.5%,
  // where k is 0.5.
  const float peak = std::clamp(maxAlpha, 0.0f, 1.0f);
  if (t < 0.12f) return peak * (t / 0.12f);
  if (t < 0.35f) return peak;
  const float k = (t - 0.35f) / 0.65f;
  return peak * (1.0f - k * k);
}

void SmokeFx::Start() {
  mCentre = GetTransform().Position();
  mSprites = Object().GetComponent<SpriteRenderer>();
  if (!mSprites) mSprites = Object().AddComponent<SpriteRenderer>();
  FxRandom random = FxRandom::At(mCentre + Vec3(0.5f, 0.0f, 0.25f));
  for (int i = 0; i < count; ++i) {
    const float a = random.Range(0.0f, 6.2831853f);
    // With the defaults, 12 puffs start from 0.08 s to 0.43 s. The divisor is at least 1, so a
    // single puff does not divide by zero.
    const float start = delay + stagger * float(i) / float(std::max(count - 1, 1));
    mPuffs.push_back({Vec3(std::cos(a), 0.0f, std::sin(a)), start, random.Range(-0.4f, 0.4f),
                      random.Range(0.0f, 100.0f), random.Range(0.75f, 1.25f), random.Range(0.8f, 1.2f)});
  }
  Draw();
}

void SmokeFx::Update() {
  mAge += Time::deltaTime;
  Draw();
}

void SmokeFx::Draw() {
  if (!mSprites) return;
  mSprites->sprites.clear();
  for (const Puff& p : mPuffs) {
    // A later puff gets a shorter life, so all of them end together at lifeTime.
    const float life = lifeTime - p.start, age = mAge - p.start;
    const float alpha = PuffAlpha(age, life);
    // Also skips puffs not yet started or without any life, which keeps the division and the
    // square root below valid.
    if (alpha <= 0.0f) continue;
    const float t = age / life;
    // Slowing down as it ages: the distance covered grows like the square root of the time.
    const float travel = std::sqrt(age * life) * (1.0f - 0.3f * t);
    const Vec3 at = mCentre + Vec3(0.0f, riseSpeed * p.rise * travel, 0.0f) + p.drift * (spreadSpeed * travel * 0.6f);
    // The square root makes growth fastest at first: a quarter into its life a puff is already
    // halfway, 3.0 m between 1.4 and 4.6, before its own factor.
    const float size = (startSize + (endSize - startSize) * std::sqrt(t)) * p.grow;
    // The end colour is reached at about 71% of the life; the alpha of both colours is ignored in
    // favour of PuffAlpha.
    const Color c = glm::mix(startColor, endColor, std::min(1.0f, t * 1.4f));
    mSprites->sprites.push_back({at, size, Color(c.r, c.g, c.b, alpha), p.spin * age + p.seed, p.seed});
  }
}

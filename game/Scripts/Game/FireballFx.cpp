/*
 * Animates a fire as a function of its age. Start fixes the random traits of each flame and spark
 * once, seeded from the position, and Draw rebuilds the sprite list from those traits and mAge in
 * each frame, so no position is integrated step by step. HeatAt drives both the colour and the
 * alpha of a flame, and a flame without heat is left out. The SpriteRenderer is taken from the
 * object, or added when there is none.
 */
#include "Scripts/Game/FireballFx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "Scripts/Game/FxRandom.h"

using namespace cc;

CC_REGISTER_COMPONENT(FireballFx, cc::Component) {
  t.Field("count", &FireballFx::count);
  t.Field("radius", &FireballFx::radius);
  t.Field("size", &FireballFx::size);
  t.Field("growTime", &FireballFx::growTime);
  t.Field("lifeTime", &FireballFx::lifeTime);
  t.Field("rise", &FireballFx::rise);
  t.Field("sparks", &FireballFx::sparks);
  t.Field("sparkSpeed", &FireballFx::sparkSpeed);
  t.Field("sparkSize", &FireballFx::sparkSize);
  t.Field("sparkTime", &FireballFx::sparkTime);
}

namespace {
constexpr float kGravity = 9.81f;
float EaseOut(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return 1.0f - (1.0f - t) * (1.0f - t);
}
}  // namespace

float FireballFx::HeatAt(float t) const {
  if (t < 0.0f || t >= lifeTime || lifeTime <= 0.0f) return 0.0f;
  // Full glow for the first third or so, then dying away smoothly.
  const float k = std::clamp((t / lifeTime - 0.35f) / 0.65f, 0.0f, 1.0f);
  // The smoothstep fades without a jolt at either end: with a lifeTime of 0.55 the glow holds
  // until about 0.19 s and is down to 0.5 at about 0.37 s.
  return 1.0f - k * k * (3.0f - 2.0f * k);
}

Color FireballFx::FlameColor(float heat) {
  heat = std::clamp(heat, 0.0f, 1.0f);
  const Color hot(1.0f, 0.86f, 0.5f, 1.0f), mid(0.95f, 0.36f, 0.05f, 1.0f), cool(0.5f, 0.08f, 0.02f, 1.0f);
  return heat > 0.5f ? glm::mix(mid, hot, (heat - 0.5f) * 2.0f) : glm::mix(cool, mid, heat * 2.0f);
}

void FireballFx::Start() {
  mCentre = GetTransform().Position();
  mSprites = Object().GetComponent<SpriteRenderer>();
  if (!mSprites) mSprites = Object().AddComponent<SpriteRenderer>();
  FxRandom random = FxRandom::At(mCentre);
  for (int i = 0; i < count; ++i) {
    // The first flame sits at the heart; the rest spread out, more upwards than down.
    const float reach = i == 0 ? 0.0f : random.Range(0.35f, 1.0f);
    // Items in braces are evaluated left to right, so the random draws keep a fixed order and the
    // same place gives the same fire.
    mFlames.push_back({random.Direction(-0.35f), reach, random.Range(0.7f, 1.15f), random.Range(0.0f, 0.05f),
                       random.Range(-1.5f, 1.5f), random.Range(0.0f, 100.0f)});
  }
  for (int i = 0; i < sparks; ++i) {
    mSparks.push_back({random.Direction(0.1f) * sparkSpeed * random.Range(0.55f, 1.1f), random.Range(0.0f, 100.0f)});
  }
  Draw();
}

void FireballFx::Update() {
  mAge += Time::deltaTime;
  Draw();
}

void FireballFx::Draw() {
  if (!mSprites) return;
  // Cleared before the age check, so the last sprites vanish once the fire is over.
  mSprites->sprites.clear();
  if (mAge >= std::max(lifeTime, sparkTime)) return;
  for (const Flame& f : mFlames) {
    const float t = mAge - f.delay;
    const float heat = HeatAt(t);
    if (heat <= 0.0f) continue;
    const float grow = EaseOut(t / std::max(growTime, 0.001f));
    // Still swelling a little after the burst, as hot gas does.
    const float swell = 0.35f + 0.65f * grow + 0.25f * t / std::max(lifeTime, 0.001f);
    const Vec3 at = mCentre + f.direction * (radius * f.reach * (0.25f + 0.75f * grow)) + Vec3(0.0f, rise * t, 0.0f);
    // Outer flames cool first.
    const Color c = FlameColor(heat * (1.0f - 0.45f * f.reach));
    mSprites->sprites.push_back({at, size * f.scale * swell,
                                 Color(c.r, c.g, c.b, std::min(1.0f, heat * (f.reach > 0.0f ? 0.5f : 0.9f))),
                                 f.spin * t + f.seed, f.seed});
  }
  for (const Spark& s : mSparks) {
    // Sparks share one end time, so the first one too old ends the loop; this also keeps a
    // sparkTime of 0 out of the division.
    if (mAge >= sparkTime) break;
    const float k = 1.0f - mAge / sparkTime;
    const Vec3 at = mCentre + s.velocity * mAge - Vec3(0.0f, 0.5f * kGravity * mAge * mAge, 0.0f);
    mSprites->sprites.push_back({at, sparkSize * (0.6f + 0.4f * k), Color(1.0f, 0.8f, 0.45f, k), 0.0f, s.seed});
  }
}

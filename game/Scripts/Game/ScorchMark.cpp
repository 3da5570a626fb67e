/*
 * Fixes the layout of a burn mark once, then redraws it as sprites from its age. Start finds the
 * ground and stores the centre, the renderer and the blotches. Update just advances the age, and
 * Draw works out spread and opacity from it, so Draw depends on what Start has stored.
 */
#include "Scripts/Game/ScorchMark.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "Scripts/Game/FxRandom.h"

using namespace cc;

CC_REGISTER_COMPONENT(ScorchMark, cc::Component) {
  t.Field("size", &ScorchMark::size);
  t.Field("color", &ScorchMark::color);
  t.Field("growTime", &ScorchMark::growTime);
  t.Field("lifeTime", &ScorchMark::lifeTime);
  t.Field("fadeTime", &ScorchMark::fadeTime);
}

void ScorchMark::Start() {
  // On the ground under the blast (static colliders only: not on a car or a person in the way).
  const Vec3 at = GetTransform().Position();
  mOnGround = false;
  // Hits with a rigidbody are passed over. If no other hit is left, mOnGround stays false and Draw
  // leaves the sprite list empty.
  for (const RaycastHit& hit : Physics::RaycastAll(at + Vec3(0.0f, 0.5f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), kReach)) {
    if (hit.rigidbody) continue;
    mCentre = hit.point + Vec3(0.0f, 0.02f, 0.0f);
    mOnGround = true;
    break;
  }
  mSprites = Object().GetComponent<SpriteRenderer>();
  if (!mSprites) mSprites = Object().AddComponent<SpriteRenderer>();
  FxRandom random = FxRandom::At(mCentre + Vec3(0.0f, 0.0f, 0.75f));
  mBlotches.push_back({Vec3(0.0f), 0.75f, random.Range(0.0f, 100.0f)});
  for (int i = 0; i < 3; ++i) {
    // The offset has size baked in (0.54 to 1.08 m at 3.6), while Draw reads size again for the
    // widths.
    const float a = random.Range(0.0f, 6.2831853f), r = random.Range(0.15f, 0.3f) * size;
    // Each a hair above the last, so overlapping blotches never fight over the same depth.
    mBlotches.push_back({Vec3(std::cos(a) * r, 0.004f * float(i + 1), std::sin(a) * r), random.Range(0.35f, 0.5f),
                         random.Range(0.0f, 100.0f)});
  }
  Draw();
}

void ScorchMark::Update() {
  mAge += Time::deltaTime;
  Draw();
}

void ScorchMark::Draw() {
  if (!mSprites) return;
  mSprites->sprites.clear();
  if (!mOnGround || mAge >= lifeTime) return;
  // At 0.04 s of a 0.08 s growTime the mark is at half spread; it never starts below a fifth. The
  // 0.001 floor avoids dividing by zero.
  const float grow = std::clamp(mAge / std::max(growTime, 0.001f), 0.2f, 1.0f);
  // With the defaults it is opaque until 2.3 s and at half strength at 2.6 s.
  const float fade = std::clamp((lifeTime - mAge) / std::max(fadeTime, 0.001f), 0.0f, 1.0f);
  for (const Blotch& b : mBlotches) {
    mSprites->sprites.push_back({mCentre + b.offset * grow, size * b.scale * grow,
                                 Color(color.r, color.g, color.b, color.a * fade), b.seed, b.seed});
  }
}

/*
 * Animates one effect part by age alone: each frame adds the frame time, then derives position and
 * scale from the total, so no error builds up in either. Drift is measured from the local position
 * held at Start.
 */
#include "Scripts/Game/BurstFx.h"

#include <algorithm>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

using namespace cc;

CC_REGISTER_COMPONENT(BurstFx, cc::Component) {
  t.Field("delay", &BurstFx::delay);
  t.Field("growTime", &BurstFx::growTime);
  t.Field("holdTime", &BurstFx::holdTime);
  t.Field("fadeTime", &BurstFx::fadeTime);
  t.Field("maxScale", &BurstFx::maxScale);
  t.Field("velocity", &BurstFx::velocity);
  t.Field("hideWithin", &BurstFx::hideWithin);
}

// With the default times, t = 0.3 is 0.1 s into the 0.4 s fade and gives 0.75 of maxScale. A
// growTime of 0 skips the division, since t is already positive here.
float BurstFx::ScaleAt(float t) const {
  t -= delay;
  if (t <= 0.0f) return 0.0f;
  if (t < growTime) return maxScale * (t / growTime);
  t -= growTime;
  if (t < holdTime) return maxScale;
  t -= holdTime;
  if (fadeTime <= 0.0f || t >= fadeTime) return 0.0f;
  return maxScale * (1.0f - t / fadeTime);
}

void BurstFx::Start() {
  mStart = GetTransform().LocalPosition();
  GetTransform().SetLocalScale(Vec3(std::max(ScaleAt(0.0f), 0.0001f)));
}

void BurstFx::Update() {
  mAge += Time::deltaTime;
  // A zero scale would make a degenerate matrix; a hair's width is invisible.
  GetTransform().SetLocalPosition(mStart + velocity * std::max(mAge - delay, 0.0f));
  float scale = ScaleAt(mAge);
  if (hideWithin > 0.0f) {
    // The hiding distance grows and shrinks with the part's current scale.
    if (const Camera* view = Camera::Main(GetWorld());
        view && Distance(view->GetTransform().Position(), GetTransform().Position()) < hideWithin * scale)
      scale = 0.0f;
  }
  GetTransform().SetLocalScale(Vec3(std::max(scale, 0.0001f)));
}

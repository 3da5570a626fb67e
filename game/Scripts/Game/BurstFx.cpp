#include "Scripts/Game/BurstFx.h"

#include <algorithm>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"

using namespace cc;

CC_REGISTER_COMPONENT(BurstFx, cc::Component) {
  t.Field("delay", &BurstFx::delay);
  t.Field("growTime", &BurstFx::growTime);
  t.Field("holdTime", &BurstFx::holdTime);
  t.Field("fadeTime", &BurstFx::fadeTime);
  t.Field("maxScale", &BurstFx::maxScale);
  t.Field("velocity", &BurstFx::velocity);
}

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
  GetTransform().SetLocalScale(Vec3(std::max(ScaleAt(mAge), 0.0001f)));
  GetTransform().SetLocalPosition(mStart + velocity * std::max(mAge - delay, 0.0f));
}

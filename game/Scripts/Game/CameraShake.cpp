/*
 * Jitters its object's local position around the one recorded at Start, weaker each frame, then
 * destroys itself. OnDestroy restores the position, so early removal is covered too.
 */
#include "Scripts/Game/CameraShake.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(CameraShake, cc::Component) {
  t.Field("amplitude", &CameraShake::amplitude);
  t.Field("duration", &CameraShake::duration);
}

void CameraShake::Start() {
  mBase = GetTransform().LocalPosition();
  mStarted = true;
}

void CameraShake::Update() {
  mAge += Time::deltaTime;
  if (mAge >= duration) {
    Destroy(this);
    return;
  }
  const float k = amplitude * (1.0f - mAge / duration);
  // Incommensurate frequencies: a jitter that never settles into a pattern.
  const Vec3 offset(std::sin(mAge * 71.0f), std::sin(mAge * 53.0f + 1.7f) * 0.7f, std::sin(mAge * 37.0f + 0.6f) * 0.4f);
  GetTransform().SetLocalPosition(mBase + offset * k);
}

void CameraShake::OnDestroy() {
  // Before Start has run, mBase is still zero and would move the object to its parent's origin.
  if (mStarted) GetTransform().SetLocalPosition(mBase);
}

/*
 * Judges a tap in two calls: Press stores its verdict in mAccepted, and Release clears it before
 * testing time and reach, so one accepted press completes at most one tap. The caller keeps
 * clickTime between the two.
 */
#include "TapRule.h"

#include "engine/core/Time.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

bool TapRule::PlayerWithinReach(const Vec3& objectPosition) {
  const SceneObject* player = ObjectsGL::_Player.Get();
  return player && Distance(player->GetTransform().Position(), objectPosition) <= kReach;
}

bool TapRule::Press(const Vec3& objectPosition, float& clickTime) {
  mAccepted = PlayerWithinReach(objectPosition);
  if (mAccepted) clickTime = Time::time;
  return mAccepted;
}

bool TapRule::Release(const Vec3& objectPosition, float clickTime) {
  const bool accepted = mAccepted;
  mAccepted = false;
  return accepted && Time::time - clickTime <= kMaxHold && PlayerWithinReach(objectPosition);
}

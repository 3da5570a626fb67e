/*
 * Each frame, collects the people who are after the player, switches the sign on or off to match,
 * and scales the badge along a cosine wave.
 */
#include "Scripts/Game/DangerSign.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/HudSprites.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(DangerSign, cc::Component) {
  t.Field("_Sign", &DangerSign::_Sign);
  t.Field("_Badge", &DangerSign::_Badge);
}

std::vector<People*> DangerSign::Threats(World& world) {
  std::vector<People*> out;
  SceneObject* player = ObjectsGL::_Player.Get();
  // With no player there are no threats, so the sign goes off.
  if (!player) return out;
  // The component index, not a walk over every object of the city: this runs every frame.
  world.ForEachComponentOfType<People>([&](People& p) {
    if (p._TypePeople == TypePeople::Normal || p._Death || p._Lifes <= 0) return;
    if (!p.Enabled() || p.Object().IsDestroyPending() || !p.Object().ActiveInHierarchy()) return;
    if (p._ShootingForMe.Get() == player) out.push_back(&p);
  });
  return out;
}

void DangerSign::Update() {
  (void)HudSprites::Registered();
  const bool shown = !Threats(GetWorld()).empty();
  if (SceneObject* o = _Sign.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
  ui::RectTransform* badge = _Badge.Get();
  if (!badge) return;
  // The full size is captured once, before the first scaling; shrinking from the current size
  // instead would compound every frame.
  if (mBadgeSize == Vec2(0.0f)) mBadgeSize = badge->sizeDelta;
  const float beat = 0.5f + 0.5f * std::cos(Time::time * kPulseRate * 2.0f * 3.14159265f);
  // At beat 1 the badge has its full size; at beat 0 it has 1 - 0.15 = 0.85 of it.
  badge->sizeDelta = mBadgeSize * (1.0f - kPulseSize * (1.0f - beat));
}

/*
 * A single pass over the world's rigid bodies. mDone is set before the work starts, so later
 * physics steps return at once and a body is pushed at most once.
 */
#include "Scripts/Game/ExplosionPush.h"

#include <algorithm>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

using namespace cc;

CC_REGISTER_COMPONENT(ExplosionPush, cc::Component) {
  t.Field("radius", &ExplosionPush::radius);
  t.Field("speed", &ExplosionPush::speed);
  t.Field("lift", &ExplosionPush::lift);
}

void ExplosionPush::FixedUpdate() {
  if (mDone) return;
  mDone = true;
  const Vec3 centre = GetTransform().Position();
  const float step = std::max(Time::fixedDeltaTime, 1e-4f);
  for (Rigidbody* body : GetWorld().FindObjectsOfType<Rigidbody>()) {
    if (body->isKinematic || !body->IsActiveAndEnabled() || body->Object().IsDestroyPending()) continue;
    const Vec3 offset = body->GetTransform().Position() - centre;
    const float d = glm::length(offset);
    if (d > radius) continue;
    // At the centre the offset gives no usable direction and a near-zero divisor, so the body goes
    // straight up.
    Vec3 away = d > 1e-3f ? offset / d : Vec3(0.0f, 1.0f, 0.0f);
    away = Normalized(away * (1.0f - lift) + Vec3(0.0f, lift, 0.0f));
    // With the defaults, a body 3 m away gets 9 * (1 - 3 / 6) = 4.5 m/s.
    const float dv = speed * (1.0f - d / radius);
    // A force for one step that changes the velocity by dv whatever the body's mass.
    body->AddForce(away * (dv * body->mass / step));
  }
}

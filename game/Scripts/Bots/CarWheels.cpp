/*
 * Works out wheel motion, body height and engine pitch purely from how the car's transform changed
 * since the last frame. Update turns that change into a signed distance and a turn rate, then into
 * speed, steer and spin, and writes the results to the wheel pivots, the model and the sound.
 * Start stores the first position and heading, so the first frame has something to compare with.
 */
#include "Scripts/Bots/CarWheels.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(CarWheels, cc::Component) {
  t.Field("model", &CarWheels::model);
  t.Field("wheelFL", &CarWheels::wheelFL);
  t.Field("wheelFR", &CarWheels::wheelFR);
  t.Field("wheelRL", &CarWheels::wheelRL);
  t.Field("wheelRR", &CarWheels::wheelRR);
  t.Field("engine", &CarWheels::engine);
  t.Field("wheelRadius", &CarWheels::wheelRadius);
  t.Field("maxSteer", &CarWheels::maxSteer);
  t.Field("steerPerTurnRate", &CarWheels::steerPerTurnRate);
  t.Field("idlePitch", &CarWheels::idlePitch);
  t.Field("pitchPerSpeed", &CarWheels::pitchPerSpeed);
}

void CarWheels::Start() {
  mLastPosition = GetTransform().Position();
  mLastYaw = GetTransform().EulerAngles().y;
}

void CarWheels::Update() {
  const float dt = Time::deltaTime;
  // Avoids dividing by zero. The last position is not updated either, so movement during such a
  // frame counts in the next one.
  if (dt <= 0.0f) return;
  const Transform& t = GetTransform();
  const Vec3 here = t.Position();
  Vec3 moved = here - mLastPosition;
  moved.y = 0.0f;
  const float yaw = t.EulerAngles().y;
  const float turnRate = DeltaAngle(mLastYaw, yaw) / dt;
  mLastPosition = here;
  mLastYaw = yaw;

  // A jump (teleport, placement on the navmesh) is no driving.
  float travelled = glm::dot(moved, t.Forward());
  if (std::abs(travelled) > 3.0f) travelled = 0.0f;
  mSpeed = travelled / dt;
  // Below 0.3 m/s the target is the present angle, so a stopped car keeps its wheels turned. In
  // reverse the sign flips, since the same wheel angle turns the car the other way. With the
  // defaults, 40 degrees per second gives 18 degrees, and 100 gives 45, cut to 32.
  const float steerTarget = std::abs(mSpeed) < 0.3f
                                ? mSteer
                                : std::clamp(turnRate * steerPerTurnRate * (mSpeed < 0.0f ? -1.0f : 1.0f), -maxSteer, maxSteer);
  // Closes a share of the gap that depends on elapsed time, not on frame count: about 63% in 0.1
  // s.
  mSteer += (steerTarget - mSteer) * (1.0f - std::exp(-10.0f * dt));
  // Distance over radius is an angle in radians: 0.36 m on a 0.36 m wheel is 1 radian, about 57
  // degrees. The remainder keeps the number small on long drives.
  mSpin = std::fmod(mSpin + travelled / wheelRadius * kRad2Deg, 360.0f);

  const Quat roll = AngleAxis(mSpin, Vectors::Right);
  const Quat steer = AngleAxis(mSteer, Vectors::Up);
  // The roll is applied first, about the axle, and the steer then turns the rolling wheel; the
  // other order would tilt the axle.
  for (const ObjectRef* w : {&wheelFL, &wheelFR}) {
    if (SceneObject* o = w->Get()) o->GetTransform().SetLocalRotation(steer * roll);
  }
  for (const ObjectRef* w : {&wheelRL, &wheelRR}) {
    if (SceneObject* o = w->Get()) o->GetTransform().SetLocalRotation(roll);
  }
  // The navmesh puts the car within a few centimetres of the road; the model sits on the road
  // itself. Measured under two opposite wheels (the lower wins, so a car brushing the kerb stays
  // on the road), every few frames: heights change only at kerbs.
  if (SceneObject* look = model.Get(); look && (mFrames++ % kGroundEvery) == 0) {
    float lowest = 1e9f;
    for (const ObjectRef* w : {&wheelFL, &wheelRR}) {
      float ground = 0.0f;
      const SceneObject* o = w->Get();
      // The height comes from the car's origin, not from the wheel, which moves with the lift
      // being measured.
      if (o && GroundBelow({o->GetTransform().Position().x, here.y, o->GetTransform().Position().z}, ground))
        lowest = std::min(lowest, ground);
    }
    // `lowest` is still 1e9 when no ray found ground, and the model then returns to the origin's
    // height. Ground 0.05 m below the origin gives -0.05.
    mLift = lowest < 1e8f ? std::clamp(lowest - here.y, -0.4f, 0.4f) : 0.0f;
  }
  if (SceneObject* look = model.Get()) look->GetTransform().SetLocalPosition({0.0f, mLift, 0.0f});
  // The pitch stops rising at 12 m/s: 0.75 + 12 * 0.09 = 1.83 with the defaults.
  if (AudioSource* sound = engine.Get()) sound->pitch = idlePitch + std::min(std::abs(mSpeed), 12.0f) * pitchPerSpeed;
}

bool CarWheels::GroundBelow(const Vec3& at, float& groundY) const {
  // The ray spans 1.5 m above to 1.5 m below `at`, and the first hit that is not skipped gives the
  // height.
  for (const RaycastHit& hit : Physics::RaycastAll(at + Vec3(0.0f, 1.5f, 0.0f), Vectors::Down, 3.0f)) {
    const SceneObject* o = &hit.collider->Object();
    if (o == &Object() || o->CompareTag(Catalogue::Tags::Car) || o->CompareTag(Catalogue::Tags::Player) ||
        o->CompareTag(Catalogue::Tags::Bots))
      continue;
    groundY = hit.point.y;
    return true;
  }
  return false;
}

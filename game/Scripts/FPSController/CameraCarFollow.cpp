/*
 * Keeps its own world heading, eases it toward the yaw of the parent object each frame, and gives
 * the view only the difference as a local offset and turn. The car's rotation already reaches the
 * view through the hierarchy, so only the lag is added.
 */
#include "Scripts/FPSController/CameraCarFollow.h"

#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"

using namespace cc;

CC_REGISTER_COMPONENT(CameraCarFollow, cc::Component) {
  t.Field("view", &CameraCarFollow::view);
  t.Field("distance", &CameraCarFollow::distance);
  t.Field("height", &CameraCarFollow::height);
  t.Field("pitch", &CameraCarFollow::pitch);
  t.Field("followRate", &CameraCarFollow::followRate);
}

void CameraCarFollow::Update() {
  SceneObject* target = view.Get();
  SceneObject* car = Object().Parent();
  if (!target || !car) return;
  const float carYaw = car->GetTransform().EulerAngles().y;
  // The first update takes over the car's heading, so the view starts straight behind it instead
  // of swinging round from 0.
  if (!mHasYaw) {
    mYaw = carYaw;
    mHasYaw = true;
  }
  // Exponential catch-up: the same feel at any frame rate.
  const float k = 1.0f - std::exp(-followRate * Time::deltaTime);
  mYaw += DeltaAngle(mYaw, carYaw) * k;
  // With the car at 90 and the view's heading at 80, the lag is -10 degrees.
  const Quat lag = AngleAxis(DeltaAngle(carYaw, mYaw), Vectors::Up);
  Transform& t = target->GetTransform();
  t.SetLocalPosition(lag * Vec3(0.0f, height, -distance));
  t.SetLocalRotation(lag * AngleAxis(pitch, Vectors::Right));
}

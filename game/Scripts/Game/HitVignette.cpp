/*
 * Detects a hit by comparing the life count with the previous frame's. A drop restarts the fade
 * age and searches the People for a matching shot; otherwise the age grows. While it is below
 * kFadeTime the overlay is on, fading linearly, and the arc's sprite is chosen anew from the
 * current camera view.
 */
#include "Scripts/Game/HitVignette.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/HudSprites.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(HitVignette, cc::Component) {
  t.Field("_Vignette", &HitVignette::_Vignette);
  t.Field("_Edge", &HitVignette::_Edge);
  t.Field("_Arc", &HitVignette::_Arc);
  t.Property<float>("_Age", [](const HitVignette& v) { return v.Age(); }, [](HitVignette&, const float&) {});
  t.Property<bool>("_HasShooter", [](const HitVignette& v) { return v.HasShooter(); }, [](HitVignette&, const bool&) {});
}

float HitVignette::ArcDegrees(const Vec3& viewPosition, const Quat& viewRotation, const Vec3& shooter) {
  // The inverse rotation brings the offset into view space, x to the right and z ahead: (1, 0, 0)
  // gives atan2(1, 0) = 90 degrees.
  const Vec3 local = glm::inverse(viewRotation) * (shooter - viewPosition);
  if (std::abs(local.x) < 1e-5f && std::abs(local.z) < 1e-5f) return 0.0f;
  return std::atan2(local.x, local.z) * kRad2Deg;
}

void HitVignette::Update() {
  (void)HudSprites::Registered();
  const int lifes = ObjectsGL::_Lifes;
  SceneObject* player = ObjectsGL::_Player.Get();
  // The first frame only records the count, since there is no earlier one to compare with.
  if (mSeenLifes && lifes < mLastLifes) {
    mAge = 0.0f;
    mHasShooter = false;
    mShooterObject.Reset();
    // The cause: the latest shot at the player by someone who has the player as target.
    float latest = -1.0f;
    GetWorld().ForEachComponentOfType<People>([&](People& p) {
      if (!player || p._ShootingForMe.Get() != player || !p.Object().ActiveInHierarchy()) return;
      const float since = Time::time - p._TimerShoot;
      if (since < 0.0f || since > kShotWindow || p._TimerShoot < latest) return;
      latest = p._TimerShoot;
      mHasShooter = true;
      mShooter = p.GetTransform().Position();
      mShooterObject = &p.Object();
    });
  } else {
    // The age also starts at kFadeTime, so nothing shows before the first hit.
    mAge += Time::deltaTime;
  }
  mLastLifes = lifes;
  mSeenLifes = true;

  const bool shown = mAge < kFadeTime;
  if (SceneObject* o = _Vignette.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
  if (!shown) return;
  const float strength = 1.0f - mAge / kFadeTime;
  if (ui::Image* edge = _Edge.Get()) edge->color.a = strength;
  if (ui::Image* arc = _Arc.Get()) {
    // The shooter is followed while the reference holds; after that the last known position stays
    // in use.
    if (SceneObject* shooter = mShooterObject.Get()) mShooter = shooter->GetTransform().Position();
    const Camera* view = Camera::Main();
    arc->color.a = mHasShooter && view ? strength : 0.0f;
    if (view) arc->SetSprite(HudSprites::ArcSprite(ArcDegrees(view->GetTransform().Position(), view->GetTransform().Rotation(), mShooter)));
  }
}

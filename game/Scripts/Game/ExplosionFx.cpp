/*
 * Runs an explosion's one-off effects at start: debris leaves in a ring, the main light is
 * brightened and a player camera in range gets a shake. Update then lowers the light again, and
 * EndFlash gives up this explosion's share in it, on time or when the object is destroyed early.
 * The flash count and base intensity are shared by all explosions, so each counted flash must end
 * exactly once, which mFlashing ensures.
 */
#include "Scripts/Game/ExplosionFx.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/CameraShake.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(ExplosionFx, cc::Component) {
  t.Field("debris", &ExplosionFx::debris);
  t.Field("debrisCount", &ExplosionFx::debrisCount);
  t.Field("debrisSpeed", &ExplosionFx::debrisSpeed);
  t.Field("flashBoost", &ExplosionFx::flashBoost);
  t.Field("flashTime", &ExplosionFx::flashTime);
  t.Field("shakeRange", &ExplosionFx::shakeRange);
}

void ExplosionFx::Start() {
  const Vec3 centre = GetTransform().Position();
  mRandom = FxRandom::At(centre);
  for (int i = 0; i < debrisCount && !debris.empty(); ++i) {
    // With 8 pieces a slot is 45 degrees and the jitter stays within 27, so neighbours keep at
    // least 18 degrees apart.
    const float a = 6.2831853f * (float(i) + mRandom.Next() * 0.6f) / float(debrisCount);
    const Vec3 at = centre + Vec3(std::cos(a) * 0.4f, 0.3f, std::sin(a) * 0.4f);
    SceneObject* piece = Instantiate(debris, at, IdentityQuat());
    Rigidbody* body = piece ? piece->GetComponent<Rigidbody>() : nullptr;
    if (!body) continue;
    const float speed = debrisSpeed * (0.6f + 0.6f * mRandom.Next());
    body->velocity =
        Vec3(std::cos(a) * speed * 0.7f, speed * (0.6f + 0.5f * mRandom.Next()), std::sin(a) * speed * 0.7f);
  }
  if (Light* light = Light::Main(GetWorld())) {
    // Only the first of overlapping flashes may read the light; a later one would take the boosted
    // value as its base.
    if (sFlashes == 0) sBaseIntensity = light->intensity;
    ++sFlashes;
    mFlashing = true;
    mLight = light;
  }
  FPSController* fps = ObjectsGL::_FPSController.Get();
  if (Camera* camera = fps ? fps->_cameraR.Get() : nullptr) {
    const float d = Distance(camera->GetTransform().Position(), centre);
    if (d <= shakeRange && !camera->Object().GetComponent<CameraShake>()) {
      CameraShake* shake = camera->Object().AddComponent<CameraShake>();
      // 0.18 at the centre, falling to 0.03 at the edge of the range.
      shake->amplitude = 0.15f * (1.0f - d / shakeRange) + 0.03f;
    }
  }
}

void ExplosionFx::Update() {
  mAge += Time::deltaTime;
  if (!mFlashing) return;
  if (mAge >= flashTime) {
    EndFlash();
    return;
  }
  if (Light* light = mLight.Get()) light->intensity = sBaseIntensity + flashBoost * (1.0f - mAge / flashTime);
}

void ExplosionFx::EndFlash() {
  if (!mFlashing) return;
  mFlashing = false;
  if (--sFlashes <= 0) {
    sFlashes = 0;
    if (Light* light = mLight.Get()) light->intensity = sBaseIntensity;
  }
}

void ExplosionFx::OnDestroy() { EndFlash(); }

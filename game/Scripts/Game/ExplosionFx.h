#pragma once
// What an explosion does to the eye beyond its fireball and smoke (FireballFx, SmokeFx): debris pieces thrown out as
// physics bodies, a flash that brightens the scene's light for a moment, and a short shake of the
// player's camera within `shakeRange`.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "Scripts/Game/FxRandom.h"

namespace cc {
class Light;
}

class ExplosionFx : public cc::Component {
 public:
  std::string debris;          // template of one debris piece
  int debrisCount = 8;         // pieces thrown
  float debrisSpeed = 9.0f;    // metres per second, about
  float flashBoost = 1.6f;     // added to the light's intensity at the flash
  float flashTime = 0.18f;     // seconds the flash fades over
  float shakeRange = 15.0f;    // metres within which the camera shakes

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EndFlash();
  FxRandom mRandom;
  float mAge = 0.0f;
  bool mFlashing = false;
  cc::Ref<cc::Light> mLight;
  inline static int sFlashes = 0;         // flashes running now
  inline static float sBaseIntensity = 0.0f;  // the light's own intensity while any flash runs
};

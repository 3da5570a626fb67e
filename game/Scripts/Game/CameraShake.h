#pragma once
// A short shake of the camera it is added to: its local position jitters around where it was,
// fading out over `duration`, then the camera is put back and the component removes itself.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CameraShake : public cc::Component {
 public:
  float amplitude = 0.12f;  // metres at the start
  float duration = 0.4f;    // seconds

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  cc::Vec3 mBase{0.0f};
  float mAge = 0.0f;
  bool mStarted = false;
};

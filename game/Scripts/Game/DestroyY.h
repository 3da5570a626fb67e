#pragma once
// A fixed lifetime: the object removes itself once its time has run out (sounds, effects, pop-ups).
#include "engine/core/Component.h"

class DestroyY : public cc::Component {
 public:
  float _TimeLeft = 5.0f;  // remaining lifetime, seconds of frame time

  void Update() override;
};

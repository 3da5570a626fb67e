#pragma once
// Turns its object slowly about the vertical, so a pick-up catches the eye.
#include "engine/core/Component.h"

class SpinY : public cc::Component {
 public:
  float degreesPerSecond = 60.0f;  // turning rate; negative turns the other way

  void Update() override;
};

/*
 * Counts _TimeLeft down by frame time and, at zero or below, deactivates and destroys the whole
 * object.
 */
#include "Scripts/Game/DestroyY.h"

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace cc;

void DestroyY::Update() {
  _TimeLeft -= Time::deltaTime;
  if (_TimeLeft <= 0.0f) {
    Object().SetActive(false);
    Destroy(&Object());
  }
}

CC_REGISTER_COMPONENT(DestroyY, cc::Component) { t.Field("_TimeLeft", &DestroyY::_TimeLeft); }

/*
 * Defines the static clock values that the whole process shares, and a reset to the same starting
 * values, so a changed default has to be changed in both places.
 */
#include "engine/core/Time.h"

namespace cc {

float Time::deltaTime = 0.0f;
float Time::unscaledDeltaTime = 0.0f;
float Time::time = 0.0f;
float Time::unscaledTime = 0.0f;
float Time::fixedDeltaTime = 0.02f;
int Time::maxPhysicsStepsPerFrame = 16;
int64_t Time::frameCount = 0;
double Time::timeExact = 0.0;
double Time::unscaledTimeExact = 0.0;

void Time::Reset() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = 0.0f;
  fixedDeltaTime = 0.02f;
  maxPhysicsStepsPerFrame = 16;
  frameCount = 0;
  timeExact = unscaledTimeExact = 0.0;
}

}  // namespace cc

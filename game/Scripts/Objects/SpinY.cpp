/*
 * Turns the object about y each frame, scaled by frame time so the speed does not depend on the
 * frame rate.
 */
#include "SpinY.h"

#include "engine/core/Registration.h"
#include "engine/core/Time.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpinY, cc::Component) { t.Field("degreesPerSecond", &SpinY::degreesPerSecond); }

void SpinY::Update() { GetTransform().Rotate({0.0f, degreesPerSecond * Time::deltaTime, 0.0f}); }

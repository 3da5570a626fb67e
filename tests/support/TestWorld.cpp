/*
 * Registers Recorder with the engine and exposes its label field.
 */
#include "TestWorld.h"

namespace cc::test {
CC_REGISTER_COMPONENT(Recorder, cc::Component) { t.Field("label", &Recorder::label); }
}  // namespace cc::test

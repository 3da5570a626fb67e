/*
 * Reads the Time clocks here, so the coroutine header needs no Time include.
 */
#include "engine/core/Coroutine.h"

#include "engine/core/Time.h"

namespace cc::detail {

int64_t CurrentFrame() { return Time::frameCount; }
double GameClock() { return Time::timeExact; }
double RealClock() { return Time::unscaledTimeExact; }

}  // namespace cc::detail

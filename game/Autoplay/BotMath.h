#pragma once
// Flat (top-down) geometry the bot steers by: headings in degrees about the up axis.
#include <cmath>

#include "engine/core/Math.h"

namespace BotMath {
/// Heading of a direction, degrees: 0 along +Z, 90 along +X.
inline float YawOf(const cc::Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }
/// An angle brought into [-180, 180] degrees.
inline float WrapDegrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}
/// Distance in metres, ignoring height.
inline float Flat(const cc::Vec3& a, const cc::Vec3& b) { return glm::length(cc::Vec2(a.x - b.x, a.z - b.z)); }
}  // namespace BotMath

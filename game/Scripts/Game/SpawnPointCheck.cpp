/*
 * Gives the spawn checks their frame countdown and the point's distance and angle as seen by the
 * player.
 */
#include "Scripts/Game/SpawnPointCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

bool SpawnCheckDue(int& counter, int period) {
  if (++counter < period) return false;
  counter = 0;
  return true;
}

SpawnBearing BearingFromPlayer(const cc::Vec3& point, const cc::Transform& player) {
  SpawnBearing b;
  const cc::Vec3 offset = point - player.Position();
  b.distance = glm::length(offset);
  b.direction = b.distance > 0.00001f ? offset / b.distance : cc::Vec3(0.0f);
  const cc::Vec3 forward = player.Forward();
  const double dot = double(glm::dot(b.direction, forward));
  const double m = std::sqrt(double(glm::dot(b.direction, b.direction)) * double(glm::dot(forward, forward)));
  // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp. A point on the
  // player has no direction and gets angle 0.
  b.angle = m < 1e-15 ? 0.0f : float(std::acos(std::clamp(dot / m, -1.0, 1.0)) * 57.29578);
  return b;
}

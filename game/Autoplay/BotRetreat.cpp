#include "Autoplay/BotRetreat.h"

#include <algorithm>
#include <cmath>

#include "Autoplay/BotMath.h"

using BotMath::Flat;
using cc::Vec3;

Vec3 BotRetreat::Estimate(const Vec3& seenAt, const Vec3& velocity, float ago, const Vec3& player, float minPace,
                          float closest) {
  Vec3 to = player - seenAt;
  to.y = 0.0f;
  const float distance = glm::length(to);
  if (distance <= closest || distance < 1e-3f) return seenAt;
  const float pace = std::max(glm::length(Vec3(velocity.x, 0.0f, velocity.z)), minPace);
  const float covered = std::min(pace * std::max(ago, 0.0f), distance - closest);
  return seenAt + to / distance * covered;
}

Vec3 BotRetreat::Direction(const Vec3& from, const std::vector<Vec3>& threats,
                           const std::function<float(const Vec3&)>& room, const Vec3& previous, float step) {
  constexpr int kWays = 16;
  // How far from the nearest danger a step of `length` along `d` ends.
  auto clearance = [&](const Vec3& d, float length) {
    const Vec3 end = from + d * length;
    float nearest = 1e9f;
    for (const Vec3& t : threats) nearest = std::min(nearest, Flat(end, t));
    return nearest;
  };
  Vec3 best(0.0f);
  float bestScore = -1e9f;
  float previousScore = -1e9f;
  Vec3 previousWay(0.0f);  // the best way close to the previous one
  // Ways with room for a full step first; only when there is none, the shorter ones (a dead end
  // is where a hunter catches up).
  for (const float need : {step, 4.0f, 2.0f}) {
    for (int k = 0; k < kWays; ++k) {
      const float a = glm::radians(360.0f / float(kWays) * float(k));
      const Vec3 d(std::sin(a), 0.0f, std::cos(a));
      const float free = room(d);
      if (free < need) continue;
      const float length = std::min(step, free - 1.0f);
      const float score = clearance(d, length) + 0.5f * std::min(free, 40.0f);
      if (score > bestScore) {
        bestScore = score;
        best = d;
      }
      if (glm::length(previous) > 0.5f && glm::dot(d, glm::normalize(previous)) > 0.92f && score > previousScore) {
        previousScore = score;
        previousWay = d;
      }
    }
    if (bestScore > -1e8f) break;
  }
  if (bestScore < -1e8f) return Vec3(0.0f);
  if (previousScore > bestScore - 2.0f) return previousWay;
  return best;
}

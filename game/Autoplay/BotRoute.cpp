#include "Autoplay/BotRoute.h"

#include <cmath>

#include "Autoplay/BotMath.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

using BotMath::Flat;

bool BotRoute::Plan(cc::World& world, const cc::Vec3& from, const cc::Vec3& to, int areaMask) {
  mCorners.clear();
  mGoal = to;
  cc::NavMeshPath path;
  if (!world.GetSystem<cc::NavigationSystem>().CalculatePath(from, to, areaMask, path) || path.corners.empty())
    return false;
  // The first corner is dropped as the start of the path. A path of one corner leaves nothing, so
  // the goal itself becomes the only entry and the route is not empty.
  mCorners.assign(path.corners.begin() + 1, path.corners.end());
  if (mCorners.empty()) mCorners.push_back(to);
  return true;
}

cc::Vec3 BotRoute::Next(const cc::Vec3& position, float reach) {
  // The last corner is the navmesh point nearest the goal; once there, head for the goal itself.
  while (!mCorners.empty() && Flat(mCorners.front(), position) < reach) mCorners.erase(mCorners.begin());
  // Skip corners already passed (after a way round something, or a route planned from beside the
  // lanes): the bot stands beyond the corner on the line to the next one and not far off it.
  while (mCorners.size() > 1) {
    const cc::Vec2 a(mCorners[0].x, mCorners[0].z), b(mCorners[1].x, mCorners[1].z), p(position.x, position.z);
    const float length = glm::length(b - a);
    if (length < 1e-3f) {
      mCorners.erase(mCorners.begin());
      continue;
    }
    const cc::Vec2 along = (b - a) / length;
    const float t = glm::dot(p - a, along);
    const float off = std::fabs(along.x * (p - a).y - along.y * (p - a).x);
    if (t <= 0.0f || t >= length || off > 6.0f) break;
    mCorners.erase(mCorners.begin());
  }
  return mCorners.empty() ? mGoal : mCorners.front();
}

float BotRoute::Remaining(const cc::Vec3& position) const {
  if (mCorners.empty()) return Flat(position, mGoal);
  float total = Flat(position, mCorners.front());
  for (size_t i = 1; i < mCorners.size(); ++i) total += Flat(mCorners[i - 1], mCorners[i]);
  return total;
}

bool StuckWatch::Update(const cc::Vec3& position, bool trying, float dt, float window, float minimum) {
  if (!trying) {
    Reset();
    return false;
  }
  if (!mStarted) {
    mStart = position;
    mElapsed = 0.0f;
    mStarted = true;
    return false;
  }
  mElapsed += dt;
  if (mElapsed < window) return false;
  const bool stuck = Flat(position, mStart) < minimum;
  // The next window starts here whatever the verdict, so each window is judged on its own
  // movement.
  mStart = position;
  mElapsed = 0.0f;
  return stuck;
}

#pragma once
// A route on the navmesh from where the bot is to where it wants to be, followed corner by corner,
// with the signs of being stuck (no progress while it pushes the stick) that make it back off and
// plan again.
#include <vector>

#include "engine/core/Math.h"

namespace cc {
class World;
}

class BotRoute {
 public:
  /// Plans from `from` to `to` over the areas of `areaMask` (-1 all); false when there is no path.
  bool Plan(cc::World& world, const cc::Vec3& from, const cc::Vec3& to, int areaMask);
  /// Drops the route.
  void Clear() { mCorners.clear(); }
  bool Empty() const { return mCorners.empty(); }
  /// The corners still ahead, nearest first.
  const std::vector<cc::Vec3>& Corners() const { return mCorners; }
  /// The goal of the current route.
  const cc::Vec3& Goal() const { return mGoal; }
  /// The point to head for from `position` (corners closer than `reach` metres are passed); the
  /// goal when the route is used up.
  cc::Vec3 Next(const cc::Vec3& position, float reach);
  /// Remaining length along the route from `position`, metres.
  float Remaining(const cc::Vec3& position) const;

 private:
  std::vector<cc::Vec3> mCorners;  // still ahead, nearest first
  cc::Vec3 mGoal{0.0f};
};

/// Notices when pushing the stick or the accelerator does not move the bot.
class StuckWatch {
 public:
  /// Call every frame; true when, over the last `window` seconds of trying, it moved less than
  /// `minimum` metres. Resets itself after reporting.
  bool Update(const cc::Vec3& position, bool trying, float dt, float window = 2.5f, float minimum = 0.6f);
  void Reset() { mElapsed = 0.0f; mStarted = false; }

 private:
  cc::Vec3 mStart{0.0f};
  float mElapsed = 0.0f;
  bool mStarted = false;
};

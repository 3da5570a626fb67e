#pragma once
// The way the bot came: points dropped every few metres as it walks or drives. Backing away from
// a danger along it leads over ground already known to be open (a road it drove, a path it
// walked) instead of into a corner it has never seen.
#include <vector>

#include "engine/core/Math.h"

class BotTrail {
 public:
  /// Notes where the bot is; a point is kept each `spacing` metres of travel (flat). A jump of more
  /// than `jump` metres (a teleport, a new start) begins the trail afresh.
  void Note(const cc::Vec3& at, float spacing = 3.0f, float jump = 12.0f);
  void Clear() { mPoints.clear(); }
  bool Empty() const { return mPoints.empty(); }
  size_t Size() const { return mPoints.size(); }
  /// Where to step back to from `from`: the trail point `back` metres along the trail behind the
  /// point nearest to `from` (the oldest point when the trail is shorter). False when the trail
  /// is empty or `from` is more than `near` metres from every point.
  bool Back(const cc::Vec3& from, float back, cc::Vec3& to, float near = 8.0f) const;

 private:
  std::vector<cc::Vec3> mPoints;  // oldest first
};

#pragma once
// Keeping away from people who hunt the bot: where such a person may be by now (it comes on at
// the pace it was seen at, at least a brisk walk), and which way to step back when there is no
// known way back: of the directions round the bot, the one that ends furthest from the nearest
// danger, with room to walk, keeping to the way it took before unless another is clearly better.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

class BotRetreat {
 public:
  /// Where a hunter last seen at `seenAt`, `ago` seconds ago, moving at `velocity`, may be now:
  /// coming straight at `player` at its seen pace (at least `minPace` m/s), but no closer than
  /// `closest` metres (where it would stop to shoot); never further off than where it was seen.
  static cc::Vec3 Estimate(const cc::Vec3& seenAt, const cc::Vec3& velocity, float ago, const cc::Vec3& player,
                           float minPace = 3.5f, float closest = 1.0f);
  /// The flat direction to step back in from `from` with dangers at `threats`; `room(direction)`
  /// gives the metres free that way. `previous` (zero for none) is kept unless another way ends
  /// more than 2 m further from the dangers. Zero when every way is walled in closer than 2 m.
  static cc::Vec3 Direction(const cc::Vec3& from, const std::vector<cc::Vec3>& threats,
                            const std::function<float(const cc::Vec3&)>& room, const cc::Vec3& previous,
                            float step = 10.0f);
};

#pragma once
// The periodic check that woken spawn points (cars and pedestrians) share: every so many frames,
// where the point lies from the player.
#include "engine/core/Math.h"

namespace cc {
class Transform;
}

/// Where a spawn point lies from the player.
struct SpawnBearing {
  cc::Vec3 direction{0.0f};  // unit vector from the player to the point (zero when they coincide)
  float distance = 0.0f;     // metres
  float angle = 0.0f;        // degrees between `direction` and the player's forward, 0 to 180
};

/// Counts a frame on `counter`; true on every `period`th call, when it starts again from 0.
bool SpawnCheckDue(int& counter, int period);

/// The bearing of `point` from the player standing at `player`.
SpawnBearing BearingFromPlayer(const cc::Vec3& point, const cc::Transform& player);

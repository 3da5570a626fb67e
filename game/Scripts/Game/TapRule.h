#pragma once
// The tap rule of objects picked or bought by tapping: a press on the object's collider counts
// when the player stands within 3 m of it, and the release that follows completes the tap when it
// comes at most 0.3 s later with the player again within 3 m. A press from farther away is not
// accepted, and its release completes nothing even if an earlier press was.
#include "engine/core/Math.h"

class TapRule {
 public:
  static constexpr float kReach = 3.0f;    // metres between the player and the object, inclusive
  static constexpr float kMaxHold = 0.3f;  // seconds from press to release, inclusive

  /// A press on the object at `objectPosition`. Records `clickTime` (time since start) when the
  /// player is within reach; returns whether the press was accepted.
  bool Press(const cc::Vec3& objectPosition, float& clickTime);
  /// The release of that press: true when it completes an accepted tap.
  bool Release(const cc::Vec3& objectPosition, float clickTime);

 private:
  static bool PlayerWithinReach(const cc::Vec3& objectPosition);
  bool mAccepted = false;  // the last press was accepted and not yet released
};

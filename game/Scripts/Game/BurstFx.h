#pragma once
// The look of a short effect part (a fireball, a puff of smoke, a spark): its object swells from
// nothing to `maxScale` in `growTime`, holds, then shrinks away in `fadeTime`, drifting by
// `velocity` all the while. A puff the camera is inside is hidden, so it never fills the view.
// Removal is left to the effect's own lifetime.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class BurstFx : public cc::Component {
 public:
  float delay = 0.0f;       // seconds before it shows
  float growTime = 0.1f;    // seconds to reach full size
  float holdTime = 0.1f;    // seconds at full size
  float fadeTime = 0.4f;    // seconds to shrink away
  float maxScale = 1.0f;    // full size, as a uniform scale
  cc::Vec3 velocity{0.0f};  // drift, metres per second in the parent's space
  float hideWithin = 0.0f;  // metres at scale 1: hidden while the view is this close (smoke the camera is in); 0 never

  void Start() override;
  void Update() override;

  /// Scale at `t` seconds after the start.
  float ScaleAt(float t) const;

 private:
  float mAge = 0.0f;
  cc::Vec3 mStart{0.0f};
};

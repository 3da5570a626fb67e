#pragma once
// Smoke (or a shot's puff of dust, made small): soft grey puffs that start over the centre, rise,
// spread and grow, and fade in quickly and out slowly, all gone `lifeTime` after the start. Each
// puff's opacity never passes `maxAlpha`, and the SpriteRenderer on its object fades puffs near
// the camera out, so a view from inside the smoke is never darkened.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {
class SpriteRenderer;
}

class SmokeFx : public cc::Component {
 public:
  int count = 12;                                  // puffs
  float delay = 0.08f;                             // seconds before the first puff
  float stagger = 0.35f;                           // seconds over which the puffs start, one after another
  float lifeTime = 2.9f;                           // seconds from the start until the last puff is gone
  float startSize = 1.4f;                          // metres across a new puff
  float endSize = 4.6f;                            // metres across at the end
  float riseSpeed = 1.3f;                          // metres per second, slowing as a puff ages
  float spreadSpeed = 1.1f;                        // metres per second outwards, slowing as a puff ages
  float maxAlpha = 0.6f;                           // a puff's opacity at its thickest
  cc::Color startColor{0.22f, 0.21f, 0.2f, 1.0f};  // fresh smoke, sRGB
  cc::Color endColor{0.55f, 0.54f, 0.52f, 1.0f};   // thinning smoke

  void Start() override;
  void Update() override;

  /// A puff's opacity, 0..maxAlpha, `age` seconds after it appeared with `life` seconds to live:
  /// in over its first 12%, thickest until 35%, then thinning out (slowly at first) to nothing at `life`.
  float PuffAlpha(float age, float life) const;

 private:
  struct Puff {
    cc::Vec3 drift;  // direction of the spread, unit in XZ
    float start, spin, seed, rise, grow;
  };
  void Draw();
  cc::SpriteRenderer* mSprites = nullptr;
  cc::Vec3 mCentre{0.0f};
  std::vector<Puff> mPuffs;
  float mAge = 0.0f;
};

#pragma once
// The burnt patch an explosion leaves on the ground: a few dark blotches lying flat on the first
// static surface below it (none when there is no ground within 2.5 m), with soft ragged edges,
// spreading out at once and fading away over the end of `lifeTime`. Draws through
// the SpriteRenderer on its object (set to lie flat in the template).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {
class SpriteRenderer;
}

class ScorchMark : public cc::Component {
 public:
  float size = 3.6f;                             // metres across the whole mark
  cc::Color color{0.07f, 0.065f, 0.06f, 0.85f};  // sRGB; alpha at its darkest
  float growTime = 0.08f;                        // seconds to spread out
  float lifeTime = 2.9f;                         // seconds until it is gone
  float fadeTime = 0.6f;                         // seconds of fading at the end

  void Start() override;
  void Update() override;

 private:
  struct Blotch {
    cc::Vec3 offset;
    float scale, seed;
  };
  void Draw();
  cc::SpriteRenderer* mSprites = nullptr;
  cc::Vec3 mCentre{0.0f};
  std::vector<Blotch> mBlotches;
  float mAge = 0.0f;
  bool mOnGround = false;
  static constexpr float kReach = 3.0f;  // metres down from half a metre above the blast
};

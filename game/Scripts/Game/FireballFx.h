#pragma once
// The fire of an explosion (or of a shot's impact, made small): a cluster of bright additive
// flame sprites that swell out from the centre and cool from white-yellow through orange to dark
// red, gone after `lifeTime`, and a few sparks thrown out under gravity. Draws through the
// SpriteRenderer on its object (set to additive in the template).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {
class SpriteRenderer;
}

class FireballFx : public cc::Component {
 public:
  int count = 14;            // flame sprites
  float radius = 1.4f;       // metres the flames spread from the centre at full size
  float size = 2.4f;         // metres across one flame at full size
  float growTime = 0.12f;    // seconds to full size
  float lifeTime = 0.55f;    // seconds until the last flame is gone
  float rise = 1.6f;         // metres per second the fire climbs
  int sparks = 10;           // sparks thrown out
  float sparkSpeed = 11.0f;  // metres per second, about
  float sparkSize = 0.18f;   // metres across
  float sparkTime = 0.7f;    // seconds a spark shines

  void Start() override;
  void Update() override;

  /// Brightness (the sprites' alpha), 0..1, `t` seconds after the start: full at once and for
  /// the first third of `lifeTime`, then fading to nothing at `lifeTime`.
  float HeatAt(float t) const;
  /// The flames' colour as they cool: `heat` 1 white-yellow, 0.5 orange, 0 dark red.
  static cc::Color FlameColor(float heat);
  /// Seconds since the start.
  float Age() const { return mAge; }

 private:
  struct Flame {
    cc::Vec3 direction;
    float reach, scale, delay, spin, seed;
  };
  struct Spark {
    cc::Vec3 velocity;
    float seed;
  };
  void Draw();
  cc::SpriteRenderer* mSprites = nullptr;
  cc::Vec3 mCentre{0.0f};
  std::vector<Flame> mFlames;
  std::vector<Spark> mSparks;
  float mAge = 0.0f;
};

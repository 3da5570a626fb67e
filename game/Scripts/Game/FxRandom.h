#pragma once
// The effects' own random numbers (xorshift32), seeded from where the effect happens, so effects
// look different from place to place, repeat exactly for the same place, and never shift the
// game's random sequence.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

struct FxRandom {
  uint32_t state = 0x2545F491u;

  static FxRandom At(const cc::Vec3& where) {
    FxRandom r;
    r.state ^= uint32_t(std::lround(where.x * 131.0f)) * 2654435761u ^ uint32_t(std::lround(where.z * 97.0f)) ^
               uint32_t(std::lround(where.y * 61.0f)) * 40503u;
    if (r.state == 0) r.state = 1;
    return r;
  }
  /// 0..1.
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state >> 8) / float(1u << 24);
  }
  /// lo..hi.
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
  /// A unit vector, its height kept between `minY` and 1.
  cc::Vec3 Direction(float minY) {
    const float y = Range(minY, 1.0f), a = Range(0.0f, 6.2831853f), s = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {std::cos(a) * s, y, std::sin(a) * s};
  }
};

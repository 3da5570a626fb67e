#pragma once
/// The one seedable random generator of the process, so that a seeded run behaves the same every time.
#include <cstdint>

namespace cc {

class Random {
 public:
  /// Restarts the sequence from `seed`.
  static void Seed(uint64_t seed);
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  static float Value();
};

}  // namespace cc

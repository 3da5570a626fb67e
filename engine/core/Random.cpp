/*
 * Draws from one shared 64-bit Mersenne Twister with a fixed starting seed, so equal seeds and
 * equal call order repeat the results.
 */
#include "engine/core/Random.h"

#include <random>

namespace cc {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(20261223u);
  return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the - 1: Range(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(Generator());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace cc

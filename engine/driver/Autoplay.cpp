/*
 * Holds the registered bot factory in a function-local static, so that registering works even
 * during static initialisation in other files.
 */
#include "engine/driver/Autoplay.h"

namespace cc {
namespace {
AutoplayFactory& Factory() {
  static AutoplayFactory factory;
  return factory;
}
}  // namespace

bool RegisterAutoplay(AutoplayFactory factory) {
  Factory() = std::move(factory);
  return true;
}

std::unique_ptr<AutoplayAgent> CreateAutoplay(uint64_t seed, bool trace) {
  if (!Factory()) return nullptr;
  return Factory()(seed, trace);
}

}  // namespace cc

#pragma once
#include <cstdint>
#include <functional>

namespace cc {

/// Handle of a scene object: a slot index and the slot's generation. Generation 0 is the null handle.
struct ObjectId {
  uint32_t index = 0;       ///< Slot in the world's object table.
  uint32_t generation = 0;  ///< Bumped each time the slot is reused; 0 means null.

  bool IsNull() const { return generation == 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  /// One number for the driver and logs: (generation << 32) | index.
  uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
  static ObjectId FromPacked(uint64_t v) { return {uint32_t(v & 0xffffffffu), uint32_t(v >> 32)}; }
};

}  // namespace cc

template <>
struct std::hash<cc::ObjectId> {
  size_t operator()(const cc::ObjectId& id) const noexcept { return std::hash<uint64_t>()(id.Packed()); }
};

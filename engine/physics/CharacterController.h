#pragma once
/// A character controller: an upright capsule moved by Move(delta), which collides with static and
/// kinematic colliders (triggers, simulated rigid bodies and the colliders of its own object and
/// descendants are passed through), slides along what it hits and steps up ledges up to stepOffset.
/// It is a dynamic collider for triggers, so entering a trigger volume reports it as `other`.
///
/// Disabled (or on an inactive object) it neither collides nor moves: Move does nothing, and the
/// transform may be set freely (a teleport); the next Move after enabling starts from there.
/// It can be added at run time; it joins the world at its first start pass.
#include <cstdint>

#include "engine/physics/Collider.h"

namespace cc {

/// Which sides of the capsule touched something during the last Move (bit flags).
enum CollisionFlags : uint32_t {
  CollidedNone = 0,
  CollidedSides = 1u << 0,  ///< Blocked horizontally (walls).
  CollidedAbove = 1u << 1,  ///< Hit a ceiling.
  CollidedBelow = 1u << 2,  ///< Stands on or landed on something.
};

class CharacterController : public Collider {
 public:
  float radius = 0.5f;       ///< Capsule radius, metres, > 0.
  float height = 2.0f;       ///< Total capsule height, metres (at least 2 × radius is used).
  float stepOffset = 0.3f;   ///< Highest ledge climbed while moving sideways, metres, >= 0.
  float skinWidth = 0.02f;   ///< Gap kept between the capsule and what it touches, metres, > 0.
  float slopeLimit = 45.0f;  ///< Steepest surface counted as ground, degrees from horizontal.

  bool isGrounded = false;  ///< Output: the last Move ended touching ground below.
  Vec3 velocity{0.0f};      ///< Output: displacement of the last Move divided by the frame time, m/s.

  /// Moves by `delta` (world metres) with collision and sliding, and writes the transform. Returns
  /// the CollisionFlags of this move. Does nothing (returns CollidedNone) while disabled or inactive.
  /// Call from Update, FixedUpdate or coroutines; not from inside another controller's Move.
  uint32_t Move(const Vec3& delta);
  /// Flags of the last Move.
  uint32_t LastCollisionFlags() const { return mFlags; }

  ColliderShape Shape() const override { return ColliderShape::Capsule; }

 protected:
  Vec4 ShapeParams() const override { return Vec4(radius, height, skinWidth, 0.0f); }

 private:
  friend class PhysicsWorld;
  uint32_t mFlags = CollidedNone;
};

}  // namespace cc

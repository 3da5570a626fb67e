#pragma once
/// A rigid body: makes the colliders on its object and its descendants (down to another Rigidbody)
/// one moving body. A non-kinematic body is simulated (gravity, forces, collisions with static and
/// kinematic colliders and other bodies) and writes its pose to the transform after every physics
/// step; a kinematic body follows its transform. Setting the transform from game code teleports it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;         ///< Kilograms, > 0 (smaller values are raised to 0.001).
  bool isKinematic = false;  ///< Moved only by its transform; pushes simulated bodies, is never pushed.
  bool useGravity = true;    ///< Falls with the world's gravity (-9.81 m/s² on Y by default).
  Vec3 velocity{0.0f};       ///< Linear velocity, m/s; read after each step, may be set by game code.
  /// Colliders on this object and below it never touch the body (a thrown object and its thrower);
  /// triggers and rays are unaffected. Null: collides with everything.
  ObjectRef ignoreCollisionsWith;

  /// Applies `force` (newtons, world space) during the next physics step only: the velocity changes
  /// by force × step / mass. Several calls before a step add up. Ignored by kinematic bodies.
  void AddForce(const Vec3& force);
  /// Sum of forces waiting for the next step, newtons.
  const Vec3& PendingForce() const { return mPendingForce; }
  /// True while the simulation lets it sleep (at rest, not stepped); false when kinematic or not
  /// simulated. Setting its transform or velocity, a force, or a contact wakes it.
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Vec3 mPendingForce{0.0f};
  BodyState* mState = nullptr;  // owned by the physics world while registered
};

}  // namespace cc

#pragma once
/// Scene queries on the current world's physics: ray casts. Include this from game code; it pulls in
/// nothing of the collision library.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace cc {

class Collider;
class Rigidbody;

/// Whether a query reports trigger volumes.
enum class QueryTriggers {
  Ignore,   ///< Triggers are invisible to the query (the default for game ray casts).
  Collide,  ///< Triggers are hit like solid colliders (pointer picking may want this).
};

/// Result of a ray cast. Pointers are valid until the end of the frame at most; keep a Ref for longer.
struct RaycastHit {
  Collider* collider = nullptr;   ///< The collider hit; null when nothing was hit.
  Rigidbody* rigidbody = nullptr; ///< The rigid body the collider belongs to, or null.
  Vec3 point{0.0f};               ///< World point of the hit, metres.
  Vec3 normal{0.0f};              ///< World surface normal at the hit, unit length, facing the ray origin.
  float distance = 0.0f;          ///< Metres from the ray origin to `point`, >= 0.

  /// The object owning the collider's rigid body, or the collider's own object; null when no hit.
  SceneObject* Object() const;
  /// The transform of Object(); null when no hit.
  Transform* GetTransform() const;
};

/// Static queries on the physics of World::Current(). With no physics in the world they hit nothing.
class Physics {
 public:
  /// Closest hit of the ray from `origin` along `direction` (need not be unit; zero hits nothing)
  /// within `maxDistance` metres (> 0). Skips triggers (unless asked), objects on layers outside
  /// `layerMask`, the "Ignore Raycast" layer always, and colliders that contain `origin`.
  /// May be called from any component callback, trigger handlers included.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  /// As Raycast with the default mask (every layer but "Ignore Raycast").
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) {
    return Raycast(origin, direction, maxDistance, Layers::DefaultRaycastMask, hit);
  }
  /// Every hit along the ray (one per collider), nearest first, with the same filtering as Raycast.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            uint32_t layerMask = Layers::DefaultRaycastMask,
                                            QueryTriggers triggers = QueryTriggers::Ignore);
  /// Colliders touching `collider` now; see PhysicsWorld::OverlapsOf. Empty without physics.
  /// May be called from any component callback.
  static std::vector<Collider*> OverlapsOf(Collider& collider);
  /// Standard gravity of the current world, m/s² (the default when there is no physics yet).
  static Vec3 Gravity();
};

}  // namespace cc

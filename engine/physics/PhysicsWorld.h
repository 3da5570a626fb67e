#pragma once
/// The physics of one world: colliders, triggers, ray casts, rigid bodies and character
/// controllers, on a dynamics world of the collision library. Get it with
/// world.GetSystem<PhysicsWorld>(); components register themselves, game code only queries.
///
/// Each physics step (OnPhysicsStep, after every FixedUpdate):
///  1. colliders whose transform changed are carried to the new pose (a teleport: no sweep, no
///     trigger events on the way); a static collider that moved becomes dynamic for good;
///  2. simulated rigid bodies take their velocity and pending forces and the world is stepped;
///  3. simulated bodies write their pose and velocity back to the transform;
///  4. trigger overlaps are recomputed exactly and enter/exit events go to every component of both
///     objects, after the whole step was computed. Handlers may destroy, create, enable and disable
///     objects: each event re-checks that both colliders still take part.
/// A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps at once
/// with exit events to the surviving side.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace cc {

class World;
class Collider;
class Rigidbody;
class CharacterController;

/// Tunables of the physics world.
struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s², applied to simulated bodies with useGravity.
  int controllerSlideIterations = 4;  ///< Sweeps per Move phase before the rest is dropped, >= 1.
  int controllerRecoverIterations = 4;///< Push-out passes when a controller starts inside geometry.
  float maxRayDistance = 100000.0f;   ///< Longer (or infinite) ray casts are cut to this, metres.
  /// Deeper than this (metres) counts as overlapping for triggers; boxes merely touching do not.
  float triggerContactSlop = 0.0f;
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Tunables; change between frames.
  PhysicsSettings& Settings() { return mSettings; }

  /// Closest hit of a ray; see Physics::Raycast. Dynamic colliders moved since the last step are
  /// synced first, so a ray sees poses set earlier in the frame.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::Ignore);
  /// Every hit along a ray, nearest first; see Physics::RaycastAll.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                                     QueryTriggers triggers = QueryTriggers::Ignore);

  /// A ray query as it was asked (Raycast and RaycastAll, after cutting to maxRayDistance).
  struct RayRecord {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f};  ///< Unit length.
    float distance = 0.0f; ///< Metres.
    uint32_t layerMask = 0;
    QueryTriggers triggers = QueryTriggers::Ignore;
    bool all = false;      ///< RaycastAll.
  };
  /// Called with every ray query before it runs (benchmarks and tools that replay or count them);
  /// null to stop. Must not query or change the physics world.
  void SetRayObserver(std::function<void(const RayRecord&)> observer) { mRayObserver = std::move(observer); }

  /// Colliders touching `collider` now (by the same rule and depth as trigger overlaps), each once,
  /// in no set order; its own object's colliders and those of its own body are left out. Poses set
  /// earlier in the frame count: nothing waits for the next step. Empty when it takes no part.
  /// The pointers are valid until something is destroyed or disabled; keep Refs for longer.
  std::vector<Collider*> OverlapsOf(Collider& collider);

  /// Carries every collider and body whose transform changed to its new pose now (the step does
  /// this by itself). Static colliders that moved become dynamic.
  void SyncTransforms();

  /// Number of colliders taking part (controllers included).
  size_t ColliderCount() const;
  /// Number of trigger overlaps currently reported (pairs that had an enter and no exit yet).
  size_t OverlapCount() const;

  void OnPhysicsStep(World& world, float stepSeconds) override;

  // Used by the physics components; not for game code.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  uint32_t MoveController(CharacterController& cc, const Vec3& delta);
  bool IsDynamic(const Collider& c) const;

  struct Impl;

 private:
  World& mWorld;
  PhysicsSettings mSettings;
  std::unique_ptr<Impl> mImpl;
  std::function<void(const RayRecord&)> mRayObserver;
};

}  // namespace cc

#pragma once
/// The physics of one world: colliders, triggers, ray casts, rigid bodies and character
/// controllers, on a dynamics world of the collision library. Get it with
/// world.GetSystem<PhysicsWorld>(); components register themselves, game code only queries.
///
/// Each physics step (OnPhysicsStep, after every FixedUpdate):
///  1. colliders whose transform changed are carried to the new pose (a teleport: no sweep, no
///     trigger events on the way); a static collider that moved becomes dynamic for good. The
///     transforms tell the world of their moves (TransformWatcher): nothing is polled;
///  2. simulated rigid bodies take their velocity and pending forces and the world is stepped;
///     bodies at rest fall asleep (the collision library's own thresholds) and the world is not
///     stepped while every body sleeps; a body wakes when its transform is set, a force or a new
///     velocity is given, a moving collider or an awake body reaches it, or what it rests on is
///     removed or moved;
///  3. simulated bodies write their pose and velocity back to the transform;
///  4. trigger overlaps are recomputed exactly and enter/exit events go to every component of both
///     objects, after the whole step was computed. Handlers may destroy, create, enable and disable
///     objects: each event re-checks that both colliders still take part.
/// A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps at once
/// with exit events to the surviving side.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
  /// Per layer (0..31), the layers its colliders meet in the step: trigger overlaps and simulated
  /// bodies' contacts. Symmetric; every layer meets every layer by default. Ray casts and
  /// controller moves do not use it (they have their own masks). Set it before the scene loads:
  /// pairs that already touch keep their broadphase pair, though their trigger events follow
  /// the table at once.
  std::array<uint32_t, 32> layerCollisionMasks = AllLayers();

  /// Lets colliders of layers `a` and `b` meet (or not), both ways. Layers outside 0..31 are ignored.
  void SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const uint32_t ba = 1u << a, bb = 1u << b;
    layerCollisionMasks[size_t(a)] = collide ? (layerCollisionMasks[size_t(a)] | bb) : (layerCollisionMasks[size_t(a)] & ~bb);
    layerCollisionMasks[size_t(b)] = collide ? (layerCollisionMasks[size_t(b)] | ba) : (layerCollisionMasks[size_t(b)] & ~ba);
  }
  /// True when colliders of layers `a` and `b` (0..31) meet.
  bool LayersCollide(int a, int b) const { return ((layerCollisionMasks[size_t(a & 31)] >> (b & 31)) & 1u) != 0; }
  /// Per layer (0..31), the layers whose triggers its colliders can enter (and so wake): scenery
  /// that no trigger cares about gets no broadphase pair and no contact test with a moving trigger.
  /// Applies on top of layerCollisionMasks; every layer enters every trigger by default.
  std::array<uint32_t, 32> triggerEnterMasks = AllLayers();
  /// True when a collider of layer `collider` can enter a trigger of layer `trigger`.
  bool EntersTrigger(int collider, int trigger) const {
    return ((triggerEnterMasks[size_t(collider & 31)] >> (trigger & 31)) & 1u) != 0;
  }
  /// Whether two colliders of layers `a` and `b` (`aTrigger`, `bTrigger`: which are triggers) meet.
  bool PairMeets(int a, bool aTrigger, int b, bool bTrigger) const {
    return LayersCollide(a, b) && (!aTrigger || EntersTrigger(b, a)) && (!bTrigger || EntersTrigger(a, b));
  }

 private:
  static std::array<uint32_t, 32> AllLayers() {
    std::array<uint32_t, 32> m{};
    m.fill(~0u);
    return m;
  }
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Tunables; change between frames.
  PhysicsSettings& Settings() { return mSettings; }

  /// Reads a layer table into `settings`: {"layerCollisions": {"Layer": ["Layer", ...]}} gives each
  /// listed layer exactly the layers it meets (names are registered as layers); the optional
  /// {"entersTriggers": {"Layer": ["Layer", ...]}} gives each listed layer exactly the layers whose
  /// triggers its colliders can enter (triggerEnterMasks). The world reads
  /// <content>/physics.json when it is made. False (with a message for a malformed file) when
  /// nothing was read.
  static bool LoadLayerTable(const std::string& file, PhysicsSettings& settings);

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
  /// Simulated bodies in the world and how many of them sleep now.
  size_t BodyCount() const;
  size_t SleepingBodyCount() const;
  /// World steps (simulation of the bodies) made so far; a step with every body asleep makes none.
  uint64_t SimulatedSteps() const;

  void OnPhysicsStep(World& world, float stepSeconds) override;
  void OnUnloadingAll(World& world) override;

  // Used by the physics components; not for game code.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  uint32_t MoveController(CharacterController& cc, const Vec3& delta);
  bool IsDynamic(const Collider& c) const;
  void NoteShapeChanged(Collider& c);

  struct Impl;

 private:
  PhysicsSettings mSettings;
  std::unique_ptr<Impl> mImpl;
  std::function<void(const RayRecord&)> mRayObserver;
};

}  // namespace cc

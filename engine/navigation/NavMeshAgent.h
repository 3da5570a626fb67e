#pragma once
/// An object that walks on the navmesh: given a destination it finds a path within its area mask,
/// moves its object along it (position = agent position + baseOffset up) and, while moving, turns the
/// object to face its motion (yaw only). Agents are simulated together by the world's
/// NavigationSystem once per frame, before the update pass.
///
/// A disabled agent (or one on an inactive object) leaves the simulation and does not move its
/// object; enabled again it rejoins at its object's position. An object moved by game code is
/// re-placed on the navmesh at the nearest point. Agents created before the navmesh exists join
/// when it is built, keeping a destination set in the meantime.
#include "engine/core/Component.h"

namespace cc {

class NavigationSystem;

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;              ///< Top speed, metres per second, >= 0.
  float angularSpeed = 120.0f;     ///< Turning rate while moving, degrees per second, >= 0.
  float acceleration = 8.0f;       ///< Metres per second squared, >= 0.
  float stoppingDistance = 0.0f;   ///< Stops this far (metres, along the path) before the destination.
  float radius = 0.5f;             ///< Metres; used to keep agents apart.
  float height = 2.0f;             ///< Metres.
  int areaMask = -1;               ///< Allowed areas, bits of NavAreas::Mask; -1 = every area.
  float baseOffset = 0.0f;         ///< Height of the object's origin above the navmesh, metres.
  /// While true the agent stands still (it keeps its path) and leaves the rotation to game code;
  /// SetDestination clears it.
  bool isStopped = false;

  /// Sets the goal to the nearest navmesh point to `target` within the area mask and resumes a
  /// stopped agent. Before the navmesh exists the goal is kept and used once the agent joins.
  /// Returns false when the navmesh exists but has no allowed point near `target`.
  bool SetDestination(const Vec3& target);
  /// Drops the path; the agent slows down and stays where it is.
  void ResetPath();
  /// Moves the agent (and its object) at once to the nearest navmesh point to `position`, without
  /// walking there; the path is dropped. False when no navmesh point is near (the object is still
  /// moved and the agent joins there when it can).
  bool Warp(const Vec3& position);

  /// True from SetDestination until ResetPath, Warp, or a failed path search (also after arriving).
  bool hasPath() const;
  /// Metres left to the destination: along the path's next corners, then in a straight line
  /// (so a lower bound on long paths); 0 without a path.
  float remainingDistance() const;
  /// Path searches complete within the frame for the game's purposes: always false.
  bool pathPending() const { return false; }
  /// The goal on the navmesh (the requested point until the agent has joined).
  Vec3 destination() const { return mDestination; }
  /// Current velocity in metres per second (zero when not simulated).
  Vec3 velocity() const { return mVelocity; }
  /// True while the agent takes part in the simulation (enabled, active and on the navmesh).
  bool isOnNavMesh() const { return mCrowdIndex >= 0; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  enum class PathState { None, Requested, Moving, Arrived };

  NavigationSystem* mSystem = nullptr;  // set while registered
  int mCrowdIndex = -1;                 // slot in the crowd, -1 when not simulated
  PathState mPath = PathState::None;
  Vec3 mDestination{0.0f};
  Vec3 mVelocity{0.0f};
  float mRemaining = 0.0f;
  bool mAppliedStopped = false;         // the crowd has been told to stand still
  bool mNeedsPlacement = false;         // re-place at the object's position next frame
  uint64_t mWrittenVersion = 0;         // transform world version after our last write
  Vec3 mWrittenPosition{0.0f};          // object position after our last write
  uint64_t mJoinTriedVersion = 0;       // transform version at the last failed join
  int mJoinTriedMesh = -1;              // navmesh serial at the last failed join
  // Parameters last given to the crowd, to update it only on change.
  float mAppliedSpeed = -1.0f, mAppliedAcceleration = -1.0f, mAppliedRadius = -1.0f, mAppliedHeight = -1.0f;
  int mAppliedMask = 0;
};

}  // namespace cc

#pragma once
/// The world's navigation: builds a tiled navmesh from the active NavMeshSource objects (cached on
/// disk, keyed by a hash of every input), answers queries on it, and simulates every NavMeshAgent
/// once per frame in OnPreUpdate (before game Updates read positions).
///
/// Access: world.GetSystem<NavigationSystem>(). Everything runs on the main thread; the build uses
/// worker threads internally and returns when done. Queries may be called from component callbacks;
/// Build must not be called from inside an agent's callback (there are none).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgentParams;

namespace cc {

class NavMeshAgent;

/// Tunables of the navmesh build. Every field takes part in the cache key.
struct NavMeshBuildSettings {
  float cellSize = 0.3f;            ///< Horizontal voxel size, metres, > 0.
  float cellHeight = 0.2f;          ///< Vertical voxel size, metres, > 0.
  float agentRadius = 0.4f;         ///< Clearance kept from walls and drops, metres, >= 0.
  float agentHeight = 2.0f;         ///< Headroom needed, metres, > 0.
  float agentMaxClimb = 0.4f;       ///< Highest step walked up or down, metres, >= 0.
  float agentMaxSlope = 45.0f;      ///< Steepest walkable slope, degrees, 0..90.
  float tileSize = 48.0f;           ///< Tile edge, metres (rounded to whole cells), > 0.
  float regionMinSize = 8.0f;       ///< Islands smaller than this many cells squared are dropped.
  float regionMergeSize = 20.0f;    ///< Regions smaller than this many cells squared merge into neighbours.
  float edgeMaxLength = 12.0f;      ///< Longest polygon edge along walls, metres.
  float edgeMaxError = 1.3f;        ///< Contour simplification error, cells.
  float detailSampleDistance = 6.0f;  ///< Height detail sampling, cells (0 = none).
  float detailSampleMaxError = 1.0f;  ///< Height detail error, cell heights.
  int threads = 0;                  ///< Worker threads for the build; 0 = one per core. Not in the key.
};

/// Tunables of the agent simulation; take effect at the next build or load.
struct NavCrowdSettings {
  int maxAgents = 1024;             ///< Agents simulated at once; further agents wait for a slot.
  float maxAgentRadius = 3.0f;      ///< Largest agent radius expected, metres.
  int avoidanceQuality = 1;         ///< 0 none, 1 low, 2 medium, 3 high (cost grows with it).
  float separationWeight = 2.0f;    ///< How strongly agents keep apart.
};

/// A point found on the navmesh.
struct NavMeshHit {
  Vec3 position{0.0f};  ///< The point on the navmesh (for a ray: where it stopped).
  float distance = 0.0f;  ///< Metres from the query point (for a ray: along the ray).
  int area = -1;          ///< NavAreas number of the polygon there.
  bool hit = false;       ///< Sample: a point was found; ray: the ray was blocked.
};

/// A path as a polyline of corners from start to end.
struct NavMeshPath {
  std::vector<Vec3> corners;  ///< World points, start first.
  bool complete = false;      ///< True when it reaches the requested end (not only the nearest point).
};

class NavigationSystem : public EngineSystem {
 public:
  explicit NavigationSystem(World& world);
  ~NavigationSystem() override;

  /// Directory for the navmesh cache (created when missing); empty = no cache. The app passes the
  /// XDG cache directory.
  void SetCacheDirectory(std::string directory);
  const std::string& CacheDirectory() const { return mCacheDirectory; }
  void SetCrowdSettings(const NavCrowdSettings& settings) { mCrowdSettings = settings; }
  /// Settings used by Build() and BuildIfNeeded().
  void SetBuildSettings(const NavMeshBuildSettings& settings) { mSettings = settings; }
  const NavMeshBuildSettings& BuildSettings() const { return mSettings; }

  /// Builds (or loads from the cache) the navmesh of every active NavMeshSource with `settings`,
  /// replacing the current one; agents rejoin at their objects' positions next frame. Prints
  /// progress on stderr when it takes long. False when there is nothing walkable or the build failed.
  bool Build(const NavMeshBuildSettings& settings);
  bool Build() { return Build(mSettings); }
  /// Builds only when the sources differ from those of the current navmesh; with no sources the
  /// navmesh is dropped. Runs by itself at the first frame after a scene load.
  bool BuildIfNeeded();
  /// Drops the navmesh and the simulation (agents wait for the next build).
  void Clear();

  bool HasNavMesh() const { return mNavMesh != nullptr; }
  /// True when the last Build or BuildIfNeeded loaded the cache instead of building.
  bool LastBuildWasCached() const { return mLastCached; }
  /// Hash of the inputs of the current navmesh (0 when none).
  uint64_t InputHash() const { return mHash; }
  /// Tiles with polygons in the current navmesh.
  int TileCount() const;
  /// Agents currently simulated.
  int ActiveAgentCount() const;
  /// The library's navmesh and crowd (null when none), for tools and benchmarks that compare the
  /// engine with the library alone. Do not modify them.
  const dtNavMesh* DetourNavMesh() const { return mNavMesh; }
  const dtCrowd* DetourCrowd() const { return mCrowd; }

  /// One call the system made on its crowd, in the order made: what a tool needs to repeat the same
  /// calls on a crowd of its own (the engine-overhead benchmark replays them on a bare crowd).
  struct CrowdCall {
    enum Kind {
      AddAgent,        ///< `position`, `params`; `agent` is the index the crowd gave (-1: no room)
      RemoveAgent,
      SetParameters,   ///< `params`
      MoveTarget,      ///< `ref`, `position`
      StopAgent,       ///< a zero move velocity and the agent's velocities cleared
      ResetMoveTarget,
      SetFilter,       ///< filter `agent` (a filter index here) includes the area flags `ref`
      Update,          ///< the crowd's update by `seconds`
    } kind;
    int agent = -1;
    unsigned int ref = 0;
    Vec3 position{0.0f};
    const dtCrowdAgentParams* params = nullptr;  ///< valid during the call only
    float seconds = 0.0f;
  };
  /// Called after every call on the crowd, its updates included; none when empty (the default).
  void SetCrowdObserver(std::function<void(const CrowdCall&)> observer) { mCrowdObserver = std::move(observer); }

  // Queries. `areaMask` as NavMeshAgent::areaMask (-1 = all).
  /// Nearest navmesh point within `maxDistance` metres of `point`.
  bool SamplePosition(const Vec3& point, float maxDistance, int areaMask, NavMeshHit& out) const;
  /// Path between the navmesh points nearest `from` and `to`; false when either has none or no path.
  bool CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& out) const;
  /// Walks a straight line on the navmesh from the point nearest `from` towards `to`; `out.hit` is
  /// true when an edge (or a disallowed area) stops it, at `out.position`. False when `from` is off
  /// the navmesh.
  bool Raycast(const Vec3& from, const Vec3& to, int areaMask, NavMeshHit& out) const;

  // EngineSystem.
  void OnPreUpdate(World& world) override;
  void OnSceneLoaded(World& world) override;

 private:
  friend class NavMeshAgent;
  struct Inputs;

  // Called by NavMeshAgent.
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool AgentSetDestination(NavMeshAgent& agent, const Vec3& target);
  void AgentResetPath(NavMeshAgent& agent);
  bool AgentWarp(NavMeshAgent& agent, const Vec3& position);

  void GatherInputs(Inputs& in) const;
  bool BuildFrom(const Inputs& in, const NavMeshBuildSettings& settings);
  bool LoadCache(uint64_t hash);
  void SaveCache(uint64_t hash) const;
  bool CreateRuntime();  // query and crowd on the current mesh
  void DetachAllAgents();
  int FilterFor(int areaMask);
  bool FindNearest(const Vec3& point, int areaMask, Vec3& nearest, unsigned int& polyRef) const;
  bool JoinAt(NavMeshAgent& agent, const Vec3& agentPosition);
  void Leave(NavMeshAgent& agent);
  void ApplyParameters(NavMeshAgent& agent, bool force);
  void RequestTarget(NavMeshAgent& agent);
  void ApplyStopped(NavMeshAgent& agent);
  void WriteBack(NavMeshAgent& agent, float dt);
  void WriteObjectPosition(NavMeshAgent& agent, const Vec3& agentPosition);

  World& mWorld;
  NavMeshBuildSettings mSettings;
  NavCrowdSettings mCrowdSettings;
  std::string mCacheDirectory;
  dtNavMesh* mNavMesh = nullptr;
  dtNavMeshQuery* mQuery = nullptr;
  dtCrowd* mCrowd = nullptr;
  std::function<void(const CrowdCall&)> mCrowdObserver;
  uint64_t mHash = 0;
  bool mLastCached = false;
  int mMeshSerial = 0;          // counts navmesh changes, so failed joins are retried after one
  bool mBuildAfterLoad = true;  // a system made mid-scene treats the scene as just loaded
  std::vector<NavMeshAgent*> mAgents;     // registered (enabled) agents; removed in OnDisable
  std::vector<int> mFilterMasks;          // area mask of each crowd filter slot
};

}  // namespace cc

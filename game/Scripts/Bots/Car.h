#pragma once
// A car of the city. Left to itself it cruises on the road navmesh from waypoint to waypoint (the
// car spawn points), yields to people in front of it, follows slower behind other cars and halts
// behind the player's car, as the traffic registry's shared sensor reports. It can be parked
// (state forced from outside), driven by the player, shot or blown up; it explodes at zero lives
// and removes itself 60 m or more from the player unless it is marked to stay.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {
class AudioSource;
class NavMeshAgent;
}  // namespace cc
class SpawnCarsController;

class Car : public cc::Component {
 public:
  // Fields in declaration order; values come from the car templates.
  cc::Ref<cc::NavMeshAgent> _NavMeshAgent;                 // moves the car along the navmesh
  cc::Ref<cc::AudioSource> _AudioSource;                   // engine sound
  std::string _Name;                                       // model name; missions compare it
  int _Lifes = 100;                                        // hit points; at 0 or below the car explodes
  cc::Ref<SpawnCarsController> _SpawnCarsController;       // the registry that spawned it; empty otherwise
  cc::Vec3 _PointGo{0.0f};                                 // current waypoint
  int _State = 0;                                          // 0 cruising, 1 yielding, 2 following, 3 parked, 4 halted
  float _State1_Timer = 0.0f;                              // seconds left yielding
  float _State2_Timer = 0.0f;                              // seconds left following
  float _State4_Timer = 0.0f;                              // seconds left halted
  bool _DontDestory = false;                               // exempt from removal by distance
  int _DefaultState = 0;                                   // nonzero: forced into `_State` every frame
  bool _Lock = true;                                       // the player cannot get in
  float _CameraHeight = 2.0f;                              // driving camera height above the car, metres
  bool _PlayerControll = false;                            // the player drives it
  bool _CarAny = false;                                    // the player has driven it: it drives itself no more

  static constexpr float kRemoveDistance = 60.0f;          // metres from the player
  static constexpr float kRoadSearch = 10.0f;              // metres: how far a car is put back on the road
  static constexpr float kStallSeconds = 3.0f;             // a car blocked this long takes another waypoint
  static constexpr float kStallHeadway = 3.0f;             // metres: less than this in that time is blocked

  void Start() override;
  void Update() override;

  /// Releases the car into traffic: it stays no more, takes a new waypoint and cruises.
  void _GoAnyPointBot();
  /// Stops the agent, drops its path and puts the car at `PosTeleport` (with its destination there).
  void _TeleporteT(const cc::Vec3& PosTeleport);

 private:
  void RunState();
  void StopInPlace();
  void Resume();
  /// Puts a self-driving car that is off the road navmesh onto the nearest road point within
  /// kRoadSearch of `from`; false when there is none (the car must go).
  bool BackOnRoad(const cc::Vec3& from);
  void Remove();
  /// A cruising or following car that has made less than kStallHeadway of headway in kStallSeconds (a
  /// parked car in its path, a jam) takes another waypoint, so traffic never stalls for good.
  void CheckStall();

  cc::Vec3 mStartPosition{0.0f};  // where the car started, before the navmesh could move it
  bool mRoadChecked = false;      // the start position has been checked against the road navmesh
  float mStalled = 0.0f;          // seconds the car has been blocked while it should drive
  cc::Vec3 mStallFrom{0.0f};      // where it was when the blocked time began
};

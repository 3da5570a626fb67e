#pragma once
// A pedestrian spawn point: registers itself as a waypoint and, whenever any collider enters its
// trigger volume (or its periodic check asks), makes a spawn attempt: at most every 3 s, only
// while the registry has room and the player is more than 30 m away, one of the fourteen
// pedestrian templates appears here.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SpawnPeoplesController;
class SpawnPeoplesUpdate;

class SpawnPeoples : public cc::Component {
 public:
  cc::Ref<SpawnPeoplesController> _SpawnPeoplesController;  // the registry
  int _NameRandom = 0;                                      // number of the last chosen template
  cc::Ref<SpawnPeoplesUpdate> _SpawnPeoplesUpdate;          // the periodic check, attached by the first attempt
  float _TimeLeft = 0.0f;                                   // time since start at the last pass of the 3 s gate
  float _DistanceToPlayer = 0.0f;                           // metres, at the last gate pass

  static constexpr float kGateSeconds = 3.0f;
  static constexpr float kNearDistance = 30.0f;  // never spawns this close to the player (or closer)

  /// The spawn attempt.
  void _CallOnTriggerEnter();

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
};

#pragma once
// A car spawn point: a waypoint of the traffic registry and, once the player's spawn trigger has
// woken it, a place where a random car appears when the player is more than 30 m away (at most
// one every three seconds, and only while fewer than six cars live).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SpawnCarsController;
class SpawnCarsUpdate;

class SpawnCars : public cc::Component {
 public:
  cc::Ref<SpawnCarsController> _SpawnCarsController;  // the registry; set in the content
  int _NameRandom = 0;                                // number of the last chosen car template
  cc::Ref<SpawnCarsUpdate> _SpawnCarsUpdate;          // the periodic check attached at run time
  float _TimeLeft = 0.0f;                             // time since start at the last pass of the gate
  float _DistanceToPlayer = 0.0f;                     // distance to the player at that pass, metres

  static constexpr float kGateSeconds = 3.0f;
  static constexpr float kMinDistance = 30.0f;

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
  /// The spawn attempt.
  void _CallOnTriggerEnter();
};

#pragma once
// A parking spot: keeps one parked, unlocked car for the player to take. Woken by the player's
// spawn trigger, it parks a random car when its last one is gone. Parked cars count toward no cap.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AlwaysSpawnCar : public cc::Component {
 public:
  cc::ObjectRef _Car;   // the parked car it made; empty at first
  int _NameRandom = 0;  // number of the chosen car template

  void OnTriggerEnter(cc::Collider& other) override;
};

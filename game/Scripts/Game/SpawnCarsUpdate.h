#pragma once
// The periodic check a woken car spawn point carries: every 40th frame it measures the player's
// distance and bearing and tries a spawn when the point is beside or behind the player and at
// least 30 m away; it removes itself once the player is 60 m or more away.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SpawnCars;

class SpawnCarsUpdate : public cc::Component {
 public:
  cc::Ref<SpawnCars> _SpawnCars;   // the spawn point that added it
  cc::Vec3 _Direction{0.0f};       // unit vector from the player to the spawn point
  float _Angle = 0.0f;             // between `_Direction` and the player's forward, degrees
  int _Cicle = 0;                  // frame counter, 0 to 39
  float _DistanceToPlayer = 0.0f;  // at the last check, metres

  static constexpr int kFrames = 40;

  void Update() override;
};

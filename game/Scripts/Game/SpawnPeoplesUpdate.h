#pragma once
// The periodic check of a woken pedestrian spawn point: every 40th frame it runs the spawn
// attempt when the spawn point lies beside or behind the player, and it removes itself once the
// player is 60 m or more away (the next trigger entry attaches a new one).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SpawnPeoples;

class SpawnPeoplesUpdate : public cc::Component {
 public:
  cc::Ref<SpawnPeoples> _SpawnPeoples;  // the spawn point that attached it
  cc::Vec3 _Direction{0.0f};            // unit vector from the player to the spawn point
  float _Angle = 0.0f;                  // degrees between `_Direction` and the player's forward
  int _Cicle = 0;                       // frame counter, 0 to 39

  static constexpr int kPeriodFrames = 40;
  static constexpr float kBehindAngle = 90.0f;     // degrees; at or above this the point is beside or behind
  static constexpr float kForgetDistance = 60.0f;  // metres

  void Update() override;
};

#pragma once
// A damage zone: a trigger volume that, in the first 0.2 s after it starts, deals `_Damage` to each
// pedestrian, car or destructible prop entering it, once per entry. Never the player. Explosion
// effects carry one for their area damage.
#include "engine/core/Component.h"

class DeathZone : public cc::Component {
 public:
  int _Damage = 0;  // damage per entering pedestrian, car or prop; set in the content

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;

  static constexpr float kLiveTime = 0.2f;  // seconds after the start in which entries count

  float StartTime() const { return _Timer; }

 private:
  float _Timer = 0.0f;  // time since start at which the zone started
};

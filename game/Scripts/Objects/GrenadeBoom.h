#pragma once
// The fuse of a thrown grenade: 1.5 s of game time after the throw it is replaced by the explosion
// effect, which carries the area damage.
#include "engine/core/Component.h"

class GrenadeBoom : public cc::Component {
 public:
  void Update() override;

  float TimeLeft() const { return _TimeLeft; }

 private:
  float _TimeLeft = 1.5f;  // seconds until the explosion
};

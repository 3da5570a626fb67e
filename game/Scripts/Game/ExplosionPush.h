#pragma once
// The blast of an explosion: once, at its first physics step, every loose (simulated) rigid body
// within `radius` is thrown away from the centre and a little upwards, harder the closer it is.
#include "engine/core/Component.h"

class ExplosionPush : public cc::Component {
 public:
  float radius = 6.0f;      // metres reached by the blast
  float speed = 9.0f;       // velocity change at the centre, metres per second (falls to 0 at the rim)
  float lift = 0.5f;        // share of the push directed upwards, 0..1

  void FixedUpdate() override;

  bool Done() const { return mDone; }

 private:
  bool mDone = false;
};

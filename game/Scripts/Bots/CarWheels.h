#pragma once
// The look and sound of a moving car, whoever moves it (its navigation agent or the player): the
// wheels roll with the distance travelled, the front wheels turn into curves, and the engine's
// pitch rises with the speed. The model is held on the ground under the car, which the navmesh
// only approximates to a few centimetres.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {
class AudioSource;
}

class CarWheels : public cc::Component {
 public:
  cc::ObjectRef model;                               // the car's look: body, cabin, lights and wheels
  cc::ObjectRef wheelFL, wheelFR, wheelRL, wheelRR;  // wheel pivots at the wheel centres
  cc::Ref<cc::AudioSource> engine;                  // the car's engine sound
  float wheelRadius = 0.36f;                        // metres
  float maxSteer = 32.0f;                           // degrees
  float steerPerTurnRate = 0.45f;                   // steer degrees per degree per second of turning
  float idlePitch = 0.75f;                          // engine pitch at rest
  float pitchPerSpeed = 0.09f;                      // engine pitch per m/s

  void Start() override;
  void Update() override;

  /// Height of the ground under (x, z) near `y`, ignoring cars, people and the player; false when none.
  bool GroundBelow(const cc::Vec3& at, float& groundY) const;

  float Speed() const { return mSpeed; }
  float Steer() const { return mSteer; }
  float Spin() const { return mSpin; }

 private:
  cc::Vec3 mLastPosition{0.0f};
  float mLastYaw = 0.0f;
  float mSpeed = 0.0f;  // signed, m/s along the car's forward
  float mSteer = 0.0f;  // degrees, positive to the right
  float mSpin = 0.0f;   // degrees
  float mLift = 0.0f;   // height of the model over the car's origin, metres
  int mFrames = 0;
  static constexpr int kGroundEvery = 4;  // frames between ground measurements
};

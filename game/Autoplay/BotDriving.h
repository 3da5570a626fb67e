#pragma once
// Driving the car the player sits in with the four on-screen buttons: a route on the road navmesh,
// steering towards its next corner, a speed that suits the bend ahead, braking for what stands in
// front, and reversing out when the car is stuck.
#include <string>

#include "Autoplay/BotRoute.h"
#include "engine/core/Math.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc
class BotHands;

class BotDriving {
 public:
  /// Drives towards `target`; true once within `reach` metres and stopped. Call every frame while
  /// the player drives `car`.
  bool DriveTo(cc::World& world, BotHands& hands, cc::SceneObject& car, const cc::Vec3& target, float reach);
  /// Lets go of every pedal and the wheel.
  void Release(cc::World& world, BotHands& hands);
  /// Speed of the car over the last frame, metres per second (signed along its forward axis).
  float Speed() const { return mSpeed; }

 private:
  void Press(cc::World& world, BotHands& hands, bool up, bool down, bool left, bool right);
  // True when a collider of another car or a person stands within `distance` metres ahead.
  bool Blocked(cc::World& world, const cc::SceneObject& car, float distance) const;

  BotRoute mRoute;
  StuckWatch mStuck;
  cc::Vec3 mLastPosition{0.0f};
  bool mHasLast = false;
  float mSpeed = 0.0f;
  float mReverseUntil = 0.0f;  // backing out after being stuck, until this game time
  bool mReverseLeft = false;
  float mBlockedFor = 0.0f;       // seconds spent waiting behind something in the way
  float mIgnoreBlockUntil = 0.0f; // going round what was in the way, until this game time
  bool mOffRoad = false;       // no road route: head straight for the target
  bool mToRoad = false;        // the route is the way out to the road, not yet the road itself
  cc::Vec3 mLegGoal{0.0f};     // the target the route was planned for
};

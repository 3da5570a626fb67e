#pragma once
// A money pick-up lying in the city: tapped from close by (the tap rule) it adds its worth to the
// player's money; left 60 m or more behind it disappears, and its money with it.
#include "engine/core/Component.h"
#include "Scripts/Game/TapRule.h"

class MoneyObject : public cc::Component {
 public:
  int Cols = 1;  // money the pick-up is worth; set by whoever drops it

 private:
  float clickTime = 0.0f;         // time since start of the last accepted press
  float _DistanceToPlayer = 0.0f; // metres, this frame

 public:
  static constexpr float kLostDistance = 60.0f;

  /// Collects the pick-up: money, label and save, then the pick-up goes with the bag sound.
  void _Click();

  void Update() override;
  void OnPointerDown(const cc::PointerEvent& event) override;
  void OnPointerUp(const cc::PointerEvent& event) override;

  float ClickTime() const { return clickTime; }
  float DistanceToPlayer() const { return _DistanceToPlayer; }

 private:
  TapRule mTap;
};

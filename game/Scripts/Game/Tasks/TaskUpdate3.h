#pragma once
// Stage-3 watcher: the stage ends when the player drives the car named "Car71" (the ambulance).
// Tested on the 50th frame of the watcher's life and every 50 frames after that.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class TaskUpdate3 : public cc::Component {
 public:
  static constexpr int kPeriod = 50;  // frames between two tests

  void Update() override;
  /// Replaces the guidance arrow with a new one aimed at `_Point`, as the phone does.
  void _ShowArrow(const cc::Vec3& _Point);
  int Check() const { return _Check; }

 private:
  int _Check = kPeriod;  // frames until the next test
};

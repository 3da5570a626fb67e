#pragma once
// Stage-2 watcher: the stage ends when the backpack holds an F1 grenade (item ID 1, count at least
// 1). Tested on the 120th frame of the watcher's life and every 120 frames after that.
#include "engine/core/Component.h"

class TaskUpdate2 : public cc::Component {
 public:
  static constexpr int kPeriod = 120;  // frames between two tests
  static constexpr int kGrenadeID = 1;  // catalogue ID of the F1 grenade

  void Update() override;
  int Check() const { return _Check; }

 private:
  int _Check = kPeriod;  // frames until the next test
};

#pragma once
// Stage-1 watcher: the stage ends when the player holds at least 1000 money (tested every frame).
#include "engine/core/Component.h"

class TaskUpdate1 : public cc::Component {
 public:
  static constexpr int kMoneyGoal = 1000;
  void Update() override;
};

#pragma once
// The stage-0 marker: a trigger volume on the outskirts. The player entering it in stage 0 starts
// stage 1; from stage 2 on the marker is gone after load.
#include "engine/core/Component.h"

class TaskCircle : public cc::Component {
 public:
  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
};

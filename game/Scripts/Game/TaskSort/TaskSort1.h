#pragma once
// The police block on the road south: a barrier and a police car close the way out of town until
// the ambulance ("Car71") drives into the block's trigger. A map load in stage 5 finds the block
// passed: it clears the road and the listed objects, and shows the others.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Car;

class TaskSort1 : public cc::Component {
 public:
  cc::ObjectRef _BlockWay;                    // the barrier on the road
  cc::Ref<Car> _PoliceCar;                    // the police car standing at the block
  std::vector<cc::ObjectRef> _DestroyObjects;  // removed when a load finds the block passed
  std::vector<cc::ObjectRef> _ActivateObjects;  // shown when a load finds the block passed

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
};

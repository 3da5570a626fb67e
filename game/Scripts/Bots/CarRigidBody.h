#pragma once
// The traffic registry's one shared car sensor: a trigger over the road just ahead of the car it
// currently stands for (moved from car to car, one per frame). What enters it changes that car's
// state: people make it yield, cars make it follow, the player's car makes it halt.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Car;

class CarRigidBody : public cc::Component {
 public:
  cc::Ref<Car> _Car;  // the car the sensor stands for now; written every frame by the registry

  /// What stands in the sensor as it arrives at a car: the registry passes each collider the
  /// sensor touches there, read at once. The trigger's own enter events (the sensor being moved
  /// from car to car) are not used, so each visit senses once, whether or not a physics step falls
  /// in that frame.
  void Sense(cc::Collider& other);
};

#pragma once
// The delivery point: the player drives black sports cars ("Car43") here for 200 money each. Two
// such cars wait, parked and open, at random points of two spawn lists and are replaced a second
// after each delivery. It works at every stage.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class TaskCars43 : public cc::Component {
 public:
  std::vector<cc::ObjectRef> _SpawnsCar1;  // spawn points of the first delivery car (at least one)
  std::vector<cc::ObjectRef> _SpawnsCar2;  // spawn points of the second delivery car (at least one)

  static constexpr int kReward = 200;        // money per delivered car
  static constexpr int kOtherCarsText = 4;   // "bring other cars"
  static constexpr int kOfferText = 5;       // "money for black sports cars"

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
  /// Refill: a second later, a new delivery car for each empty slot.
  cc::Coroutine _Spawn();

  cc::SceneObject* Car1() const { return _Car1.Get(); }
  cc::SceneObject* Car2() const { return _Car2.Get(); }

 private:
  /// Fills `slot` with a parked, open "Car43" at a random point of `points` when it is empty.
  static void Fill(cc::ObjectRef& slot, const std::vector<cc::ObjectRef>& points);
  /// Pays for the car the player drives in and takes it away.
  void Deliver(cc::SceneObject& car);

  cc::ObjectRef _Car1;  // the first delivery car while it exists
  cc::ObjectRef _Car2;  // the second delivery car while it exists
};

#pragma once
// The traffic registry: the waypoints (every car spawn point), the live cars it spawned (at most
// six at once) and the one shared sensor that visits those cars in turn, one per frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class CarRigidBody;

class SpawnCarsController : public cc::Component {
 public:
  std::vector<cc::ObjectRef> _Cars;    // live registered cars, in spawn order
  std::vector<cc::ObjectRef> _Points;  // waypoints: every car spawn point, in registration order
  cc::Ref<CarRigidBody> _CarRigidBody;  // the shared sensor, made at start
  int _CountIndex = 0;                 // the car the sensor visits next

  static constexpr int kMaxCars = 6;

  void Start() override;
  void Update() override;

  void _AddPoint(cc::SceneObject* _Point);
  void _AddCars(cc::SceneObject* _Car);
  /// Takes the first occurrence of the car off the live list; nothing when absent.
  void _RemoveCars(cc::SceneObject* _Car);
  /// True while fewer than six live cars are registered.
  bool _CountCars();
  /// World position of a waypoint at a uniform random index; zero when there is none.
  cc::Vec3 _GetRandomPoint();
  /// As _GetRandomPoint; false (and `out` untouched) when there is no waypoint to take.
  bool TryGetRandomPoint(cc::Vec3& out);

 private:
  /// Drops entries whose car is gone or going, so a dead car never holds a place.
  void DropDeadCars();
};

/*
 * Keeps the lists of waypoints and live cars and moves one shared sensor from car to car. Spawn
 * points add themselves through _AddPoint, ask _CountCars for room and then hand over the new car
 * with _AddCars. Each Update clears dead entries, places the sensor on the car at _CountIndex and
 * steps the index on.
 */
#include "Scripts/Game/SpawnCarsController.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/CarRigidBody.h"
#include "Scripts/Catalogue.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnCarsController, cc::Component) {
  t.Field("_Cars", &SpawnCarsController::_Cars);
  t.Field("_Points", &SpawnCarsController::_Points);
  t.Field("_CarRigidBody", &SpawnCarsController::_CarRigidBody);
  t.Field("_CountIndex", &SpawnCarsController::_CountIndex);
}

void SpawnCarsController::Start() {
  ObjectsGL::_SpawnCarsController = this;
  if (SceneObject* sensor = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::CarRigidBody))) {
    _CarRigidBody = sensor->GetComponent<CarRigidBody>();
  }
}

void SpawnCarsController::Update() {
  DropDeadCars();
  const int n = int(_Cars.size());
  if (n == 0) return;
  // Wraps the round and also catches a list that has shrunk: with three cars the index runs 0, 1,
  // 2, and 3 becomes 0 again.
  if (_CountIndex >= n) _CountIndex = 0;
  SceneObject* car = _Cars[size_t(_CountIndex)].Get();
  if (CarRigidBody* sensor = _CarRigidBody.Get(); sensor && car) {
    Transform& t = sensor->GetTransform();
    t.SetPosition(car->GetTransform().Position());
    t.SetRotation(car->GetTransform().Rotation());
    // The sensor's pose and its _Car are set before the overlaps are read, so what Sense receives
    // belongs to this car and not to the one visited before.
    sensor->_Car = car->GetComponent<Car>();
    // What stands in front is read now, not at the next physics step: a frame without a step
    // (one in six at 60 frames a second) would otherwise skip this car's turn altogether.
    if (Collider* box = sensor->GetComponent<Collider>()) {
      for (Collider* other : Physics::OverlapsOf(*box)) sensor->Sense(*other);
    }
  }
  ++_CountIndex;
}

void SpawnCarsController::_AddPoint(SceneObject* _Point) { _Points.emplace_back(_Point); }

void SpawnCarsController::_AddCars(SceneObject* _Car) { _Cars.emplace_back(_Car); }

void SpawnCarsController::_RemoveCars(SceneObject* _Car) {
  auto it = std::find_if(_Cars.begin(), _Cars.end(), [_Car](const ObjectRef& r) { return r.Get() == _Car; });
  if (it != _Cars.end()) _Cars.erase(it);
}

bool SpawnCarsController::_CountCars() {
  // Cleared here as well as in Update, so a car destroyed earlier in this frame already frees its
  // place.
  DropDeadCars();
  return int(_Cars.size()) < kMaxCars;
}

Vec3 SpawnCarsController::_GetRandomPoint() {
  Vec3 p(0.0f);
  // A failed pick leaves p at zero, which looks the same as a waypoint at the origin;
  // TryGetRandomPoint tells the two apart.
  TryGetRandomPoint(p);
  return p;
}

bool SpawnCarsController::TryGetRandomPoint(Vec3& out) {
  if (_Points.empty()) return false;
  const int index = Random::Range(0, int(_Points.size()));
  SceneObject* point = _Points[size_t(index)].Get();
  if (!point) return false;
  out = point->GetTransform().Position();
  return true;
}

void SpawnCarsController::DropDeadCars() {
  std::erase_if(_Cars, [](const ObjectRef& r) {
    const SceneObject* o = r.Get();
    return !o || o->IsDestroyPending();
  });
}

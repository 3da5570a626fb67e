/*
 * Registers its object as a traffic waypoint and turns trigger entries into attempts to spawn a
 * car. The first attempt that finds room also attaches a SpawnCarsUpdate, which keeps calling
 * _CallOnTriggerEnter later without a new trigger entry. A spawned car is given the registry and
 * then added to its live list, which is what the cap counts.
 */
#include "Scripts/Game/SpawnCars.h"

#include <array>

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/Game/SpawnCarsUpdate.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(SpawnCars, cc::Component) {
  t.Field("_SpawnCarsController", &SpawnCars::_SpawnCarsController);
  t.Field("_NameRandom", &SpawnCars::_NameRandom);
  t.Field("_SpawnCarsUpdate", &SpawnCars::_SpawnCarsUpdate);
  t.Field("_TimeLeft", &SpawnCars::_TimeLeft);
  t.Field("_DistanceToPlayer", &SpawnCars::_DistanceToPlayer);
  t.Handler("_CallOnTriggerEnter", &SpawnCars::_CallOnTriggerEnter);
}

void SpawnCars::Start() {
  if (SpawnCarsController* registry = _SpawnCarsController.Get()) registry->_AddPoint(&Object());
}

void SpawnCars::OnTriggerEnter(Collider& other) {
  if (other.Object().CompareTag(Catalogue::Tags::TriggerSpawn)) _CallOnTriggerEnter();
}

void SpawnCars::_CallOnTriggerEnter() {
  SpawnCarsController* registry = _SpawnCarsController.Get();
  if (!registry || !registry->_CountCars()) return;
  if (!_SpawnCarsUpdate.Get()) {
    // Attached before the time gate, so an attempt the gate refuses still leaves a check behind to
    // try again.
    auto* check = Object().AddComponent<SpawnCarsUpdate>();
    check->_SpawnCars = this;
    _SpawnCarsUpdate = check;
  }
  if (Time::time - _TimeLeft < kGateSeconds) return;
  // The gate is used up before the player and distance tests: an attempt at 10 s with the player
  // 25 m away spawns nothing, yet the next can pass only from 13 s.
  _TimeLeft = Time::time;
  SceneObject* player = ObjectsGL::_Player.Get();
  if (!player) return;
  const Vec3 here = GetTransform().Position();
  _DistanceToPlayer = Distance(here, player->GetTransform().Position());
  if (_DistanceToPlayer <= kMinDistance) return;

  static constexpr std::array<int, 6> kCars{8, 16, 60, 43, 5, 24};
  _NameRandom = kCars[size_t(Random::Range(0, int(kCars.size())))];
  SceneObject* car = Content::Instantiate(GetWorld(), Catalogue::Templates::Car(_NameRandom), here, IdentityQuat());
  if (!car) return;
  if (Car* behaviour = car->GetComponent<Car>()) behaviour->_SpawnCarsController = registry;
  registry->_AddCars(car);
}

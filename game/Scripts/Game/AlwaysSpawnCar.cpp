/*
 * Parks one random car at this object's position when a spawn trigger touches it and the last car
 * it made is gone. The new car is then set up through its own component to stand unlocked.
 */
#include "Scripts/Game/AlwaysSpawnCar.h"

#include <array>

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(AlwaysSpawnCar, cc::Component) {
  t.Field("_Car", &AlwaysSpawnCar::_Car);
  t.Field("_NameRandom", &AlwaysSpawnCar::_NameRandom);
}

void AlwaysSpawnCar::OnTriggerEnter(Collider& other) {
  if (!other.Object().CompareTag(Catalogue::Tags::TriggerSpawn) || _Car.Get()) return;
  static constexpr std::array<int, 5> kCars{8, 16, 60, 5, 24};
  _NameRandom = kCars[size_t(Random::Range(0, int(kCars.size())))];
  SceneObject* car =
      Content::Instantiate(GetWorld(), Catalogue::Templates::Car(_NameRandom), GetTransform().Position(), IdentityQuat());
  // Stored before the null check: a failed creation leaves the slot empty, so the next trigger
  // contact tries again.
  _Car = car;
  if (!car) return;
  if (Car* parked = car->GetComponent<Car>()) {
    // State 3 means parked.
    parked->_DefaultState = 3;
    parked->_Lock = false;
    if (NavMeshAgent* agent = parked->_NavMeshAgent.Get()) agent->areaMask = NavAreas::AllAreas;
  }
}

#include "Scripts/Game/AlwaysTask/TaskCars43.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registration.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/HandCarDoor.h"
#include "Scripts/Game/Money.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(TaskCars43, cc::Component) {
  t.Field("_SpawnsCar1", &TaskCars43::_SpawnsCar1);
  t.Field("_SpawnsCar2", &TaskCars43::_SpawnsCar2);
  t.Property<ObjectRef>("_Car1", [](const TaskCars43& c) { return ObjectRef(c.Car1()); }, [](TaskCars43&, const ObjectRef&) {});
  t.Property<ObjectRef>("_Car2", [](const TaskCars43& c) { return ObjectRef(c.Car2()); }, [](TaskCars43&, const ObjectRef&) {});
  t.Handler("_Spawn", &TaskCars43::_Spawn);
}

void TaskCars43::Start() { StartCoroutine(_Spawn()); }

Coroutine TaskCars43::_Spawn() {
  co_await WaitForSeconds(1.0);
  Fill(_Car1, _SpawnsCar1);
  Fill(_Car2, _SpawnsCar2);
}

void TaskCars43::Fill(ObjectRef& slot, const std::vector<ObjectRef>& points) {
  if (slot || points.empty()) return;
  SceneObject* point = points[size_t(Random::Range(0, int(points.size())))].Get();
  if (!point) return;
  SceneObject* car = Instantiate(std::string(Catalogue::Templates::Car43), point->GetTransform().Position());
  slot = car;
  if (!car) return;
  if (NavMeshAgent* agent = car->GetComponent<NavMeshAgent>()) agent->areaMask = NavAreas::AllAreas;
  if (Car* c = car->GetComponent<Car>()) {
    c->_DefaultState = 3;  // parked: it waits where it stands
    c->_DontDestory = true;
    c->_Lock = false;
  }
}

void TaskCars43::OnTriggerEnter(Collider& other) {
  SceneObject& object = other.Object();
  if (object.Tag() == Catalogue::Tags::Car) {
    Car* car = object.GetComponent<Car>();
    // A car already taken away this frame (its other colliders report it too) is done with.
    if (car && !object.IsDestroyPending()) {
      // Only a black sports car that the player drives in is paid for; every other car, a traffic
      // "Car43" among them, is told to bring another kind.
      if (car->_Name == Catalogue::Cars::Car43 && car->_PlayerControll) Deliver(object);
      else MissionSteps::ShowMessage(MissionSteps::Text(kOtherCarsText), false);
    }
  }
  if (object.Tag() == Catalogue::Tags::Player) {
    MissionSteps::ShowMessage(MissionSteps::Text(kOfferText), false);
    StartCoroutine(_Spawn());
  }
}

void TaskCars43::Deliver(SceneObject& object) {
  // Out first, alive or dead: the door's tap is ignored once the player is dead, and a player
  // left riding along would go with the car.
  Car* car = object.GetComponent<Car>();
  if (car) HandCarDoor::TakePlayerOut(*car);
  Money::Earn(kReward);
  // A registered traffic car leaves its registry before it goes, so it never holds a place there.
  if (SpawnCarsController* registry = car ? car->_SpawnCarsController.Get() : nullptr) registry->_RemoveCars(&object);
  MissionSteps::Remove(&object);
  StartCoroutine(_Spawn());
  Instantiate(std::string(Catalogue::Templates::SoundCoins));
}

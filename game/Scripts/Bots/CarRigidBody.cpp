#include "Scripts/Bots/CarRigidBody.h"

#include "engine/core/Registration.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(CarRigidBody, cc::Component) { t.Field("_Car", &CarRigidBody::_Car); }

void CarRigidBody::Sense(Collider& other) {
  Car* car = _Car.Get();
  if (!car) return;  // the car it stood for is gone: nobody to tell
  const SceneObject& o = other.Object();
  if (o.CompareTag(Catalogue::Tags::Player) || o.CompareTag(Catalogue::Tags::Bots)) {
    car->_State = 1;
    car->_State1_Timer = 2.0f;
  } else if (o.CompareTag(Catalogue::Tags::Car)) {
    Car* ahead = o.GetComponent<Car>();
    if (ahead == car) return;  // its own body is not an obstacle
    car->_State = 2;
    car->_State2_Timer = 2.0f;
    if (ahead && ahead->_PlayerControll) {
      car->_State = 4;
      car->_State4_Timer = 2.0f;
    }
  }
}

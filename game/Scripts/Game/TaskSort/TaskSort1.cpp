/*
 * Opens the road block by one of two paths. During play, Car71 entering the trigger removes the
 * barrier and sends the police car off; on a load in stage 5, Start does the clearing instead.
 * Only Start touches the two object lists.
 */
#include "Scripts/Game/TaskSort/TaskSort1.h"

#include "engine/core/Registration.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(TaskSort1, cc::Component) {
  t.Field("_BlockWay", &TaskSort1::_BlockWay);
  t.Field("_PoliceCar", &TaskSort1::_PoliceCar);
  t.Field("_DestroyObjects", &TaskSort1::_DestroyObjects);
  t.Field("_ActivateObjects", &TaskSort1::_ActivateObjects);
}

void TaskSort1::Start() {
  if (ObjectsGL::_TaskID < 5) return;
  // Absent entries are skipped: the block still clears and removes itself.
  MissionSteps::RemoveSelf(*this);
  // RemoveSelf destroys this object only at the end of the frame, so its fields can still be read
  // here.
  MissionSteps::Remove(_BlockWay.Get());
  for (const ObjectRef& o : _DestroyObjects) MissionSteps::Remove(o.Get());
  for (const ObjectRef& o : _ActivateObjects)
    if (SceneObject* shown = o.Get()) shown->SetActive(true);
}

void TaskSort1::OnTriggerEnter(Collider& other) {
  if (other.Object().Tag() != Catalogue::Tags::Car) return;
  const Car* car = other.Object().GetComponent<Car>();
  // The tag admits any car; the name then singles out the one that opens the road.
  if (!car || car->_Name != Catalogue::Cars::Car71) return;
  MissionSteps::Remove(_BlockWay.Get());
  if (Car* police = _PoliceCar.Get()) police->_GoAnyPointBot();
  MissionSteps::RemoveSelf(*this);
}

/*
 * Puts a door icon on the HUD when a tagged car touches the player's trigger, and hands it the
 * touched car to open. The enter handler makes the icon and the exit handler destroys it, both
 * going through the same two references, so a second car met while an icon exists gets none.
 */
#include "Scripts/FPSController/HandPlayer.h"

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/HandCarDoor.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(HandPlayer, cc::Component) {
  t.Field("_IcoCarDoor", &HandPlayer::_IcoCarDoor);
  t.Field("_IcoCarDoorComponent", &HandPlayer::_IcoCarDoorComponent);
}

void HandPlayer::Start() { ObjectsGL::_HandPlayer = this; }

void HandPlayer::OnTriggerEnter(Collider& other) {
  if (!other.Object().CompareTag(Catalogue::Tags::Car) || _IcoCarDoor.Get()) return;
  // Only a real car gets a door: a tagged collider without one would give an icon that opens nothing.
  Car* car = other.Object().GetComponent<Car>();
  if (!car) return;
  SceneObject* icon = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::HandCarDoor));
  if (!icon) return;
  _IcoCarDoor = icon;
  HandCarDoor* door = icon->GetComponent<HandCarDoor>();
  _IcoCarDoorComponent = door;
  if (door) door->_Car = car;
}

void HandPlayer::OnTriggerExit(Collider& other) {
  if (!other.Object().CompareTag(Catalogue::Tags::Car)) return;
  SceneObject* icon = _IcoCarDoor.Get();
  if (!icon) return;
  const HandCarDoor* door = _IcoCarDoorComponent.Get();
  // While driving, tapping this same icon is the way out, so it must outlast any car leaving the
  // trigger.
  if (door && door->_State == 1) return;
  icon->SetActive(false);
  Destroy(icon);
}

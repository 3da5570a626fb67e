#pragma once
// The player's car-contact trigger: shows the door icon when a car touches the player and takes
// it away again when a car leaves while the player is on foot.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class HandCarDoor;

class HandPlayer : public cc::Component {
 public:
  cc::ObjectRef _IcoCarDoor;                   // the door icon while it exists
  cc::Ref<HandCarDoor> _IcoCarDoorComponent;   // its component

  void Start() override;
  void OnTriggerEnter(cc::Collider& other) override;
  void OnTriggerExit(cc::Collider& other) override;
};

#pragma once
// A one-way teleport trigger (the way into the shop and back out): moves the player to `_Teleport`
// and keeps the view direction.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TeleportShop : public cc::Component {
 public:
  cc::ObjectRef _Teleport;  // the target point

  void OnTriggerEnter(cc::Collider& other) override;
};

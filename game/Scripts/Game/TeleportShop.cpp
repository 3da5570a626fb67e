#include "Scripts/Game/TeleportShop.h"

#include "engine/core/Registration.h"
#include "engine/physics/CharacterController.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(TeleportShop, cc::Component) { t.Field("_Teleport", &TeleportShop::_Teleport); }

void TeleportShop::OnTriggerEnter(Collider& other) {
  if (other.Object().Tag() != Catalogue::Tags::Player) return;
  SceneObject* target = _Teleport.Get();
  // Only the player's mover is carried over; a "Player" collider without one is left where it is.
  CharacterController* mover = other.Object().GetComponent<CharacterController>();
  if (!target || !mover) return;
  mover->SetEnabled(false);
  other.Object().GetTransform().SetPosition(target->GetTransform().Position());
  mover->SetEnabled(true);
}

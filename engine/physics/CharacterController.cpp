#include "engine/physics/CharacterController.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace cc {

uint32_t CharacterController::Move(const Vec3& delta) {
  if (!IsActiveAndEnabled() || !IsRegistered()) return CollidedNone;
  return GetWorld().GetSystem<PhysicsWorld>().MoveController(*this, delta);
}

CC_REGISTER_COMPONENT(CharacterController, cc::Collider) {
  t.Field("radius", &CharacterController::radius);
  t.Field("height", &CharacterController::height);
  t.Field("stepOffset", &CharacterController::stepOffset);
  t.Field("skinWidth", &CharacterController::skinWidth);
  t.Field("slopeLimit", &CharacterController::slopeLimit);
  t.Field("isGrounded", &CharacterController::isGrounded);
  t.Field("velocity", &CharacterController::velocity);
}

}  // namespace cc

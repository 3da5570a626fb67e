/*
 * Forwards controller moves to the world's PhysicsWorld and exposes the fields to reflection,
 * where a write to a capsule dimension also signals a shape change.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace cc {

uint32_t CharacterController::Move(const Vec3& delta) {
  // An early return leaves mFlags, isGrounded and velocity as the previous Move set them.
  if (!IsActiveAndEnabled() || !IsRegistered()) return CollidedNone;
  return GetWorld().GetSystem<PhysicsWorld>().MoveController(*this, delta);
}

namespace {
// The capsule's sizes set through reflection rebuild it.
void CapsuleField(TypeBuilder<CharacterController>& t, const char* name, float CharacterController::*member) {
  t.Property<float>(
      name, [member](const CharacterController& c) { return c.*member; },
      [member](CharacterController& c, const float& v) {
        // Stored before ShapeChanged() because ShapeParams() reads the member, so a rebuild must
        // find the new value.
        c.*member = v;
        c.ShapeChanged();
      });
}
}  // namespace

CC_REGISTER_COMPONENT(CharacterController, cc::Collider) {
  CapsuleField(t, "radius", &CharacterController::radius);
  CapsuleField(t, "height", &CharacterController::height);
  // Plain field, like slopeLimit: neither is part of ShapeParams(), so the capsule stays valid.
  t.Field("stepOffset", &CharacterController::stepOffset);
  CapsuleField(t, "skinWidth", &CharacterController::skinWidth);
  t.Field("slopeLimit", &CharacterController::slopeLimit);
  t.Field("isGrounded", &CharacterController::isGrounded);
  t.Field("velocity", &CharacterController::velocity);
}

}  // namespace cc

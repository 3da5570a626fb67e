/*
 * Ties the body's membership in the physics world to the component's life: enabling adds it,
 * disabling or destruction removes it, and forces given in between gather in one sum for the
 * world's next step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace cc {

Rigidbody::~Rigidbody() {
  // A null state means nothing is registered, so the world is not looked up.
  if (mState) {
    if (PhysicsWorld* p = Object().GetWorld().FindSystem<PhysicsWorld>()) p->RemoveBody(*this);
  }
}

void Rigidbody::AddForce(const Vec3& force) {
  if (!isKinematic) mPendingForce += force;
}

void Rigidbody::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveBody(*this);
}

CC_REGISTER_COMPONENT(Rigidbody, cc::Component) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("velocity", &Rigidbody::velocity);
  t.Field("ignoreCollisionsWith", &Rigidbody::ignoreCollisionsWith);
}

}  // namespace cc

#include "engine/physics/Collider.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace cc {

Collider::~Collider() {
  // Normally already gone (OnDisable runs before destruction); never leave a dangling entry.
  if (mState) {
    if (PhysicsWorld* p = Object().GetWorld().FindSystem<PhysicsWorld>()) p->RemoveCollider(*this);
  }
}

Rigidbody* Collider::AttachedRigidbody() const { return Object().GetComponentInParent<Rigidbody>(); }

bool Collider::IsDynamic() const {
  const PhysicsWorld* p = mState ? Object().GetWorld().FindSystem<PhysicsWorld>() : nullptr;
  return p && p->IsDynamic(*this);
}

void Collider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveCollider(*this);
}

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
  vertices = std::move(newVertices);
  indices = std::move(newIndices);
  ++mRevision;
}

CC_REGISTER_COMPONENT(Collider, cc::Component) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("center", &Collider::center);
}

CC_REGISTER_COMPONENT(BoxCollider, cc::Collider) { t.Field("size", &BoxCollider::size); }

CC_REGISTER_COMPONENT(SphereCollider, cc::Collider) { t.Field("radius", &SphereCollider::radius); }

CC_REGISTER_COMPONENT(CapsuleCollider, cc::Collider) {
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
}

CC_REGISTER_COMPONENT(MeshCollider, cc::Collider) {
  t.Field("vertices", &MeshCollider::vertices);
  t.Field("indices", &MeshCollider::indices);
}

}  // namespace cc

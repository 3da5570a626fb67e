/*
 * Ties collider components to the world's PhysicsWorld: enabling adds the collider, disabling or
 * destruction removes it, and mState is set only in between. Shape edits made while registered are
 * queued, and the physics compares fields with its built copy at the next step or query. Reflected
 * writes go through the same notification.
 */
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

// An unregistered collider reports false even if it moved earlier; mMoved counts again once it is
// re-added.
bool Collider::IsDynamic() const {
  const PhysicsWorld* p = mState ? Object().GetWorld().FindSystem<PhysicsWorld>() : nullptr;
  return p && p->IsDynamic(*this);
}

void Collider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  // Without state nothing is lost, since AddCollider builds the shape from the current fields.
  if (mState) GetWorld().GetSystem<PhysicsWorld>().NoteShapeChanged(*this);
}

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
  vertices = std::move(newVertices);
  indices = std::move(newIndices);
  MeshChanged();
}

void MeshCollider::MeshChanged() {
  // The physics compares ShapeParams, not vertex data: moving one of 8 vertices leaves both counts
  // equal, so only the revision, say 3 to 4, reveals the edit.
  ++mRevision;
  ShapeChanged();
}

namespace {
// A shape field set through reflection (content, the driver's `set`) tells the physics.
template <class T, class V>
void ShapeField(TypeBuilder<T>& t, const char* name, V T::*member) {
  // The lambdas capture the member pointer by value, so they stay valid after this call returns.
  t.template Property<V>(
      name, [member](const T& c) { return c.*member; },
      [member](T& c, const V& v) {
        c.*member = v;
        c.ShapeChanged();
      });
}
}  // namespace

CC_REGISTER_COMPONENT(Collider, cc::Component) {
  ShapeField(t, "isTrigger", &Collider::isTrigger);
  ShapeField(t, "center", &Collider::center);
}

CC_REGISTER_COMPONENT(BoxCollider, cc::Collider) { ShapeField(t, "size", &BoxCollider::size); }

CC_REGISTER_COMPONENT(SphereCollider, cc::Collider) { ShapeField(t, "radius", &SphereCollider::radius); }

CC_REGISTER_COMPONENT(CapsuleCollider, cc::Collider) {
  ShapeField(t, "radius", &CapsuleCollider::radius);
  ShapeField(t, "height", &CapsuleCollider::height);
}

CC_REGISTER_COMPONENT(MeshCollider, cc::Collider) {
  ShapeField(t, "vertices", &MeshCollider::vertices);
  ShapeField(t, "indices", &MeshCollider::indices);
}

}  // namespace cc

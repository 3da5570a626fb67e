#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace cc {
namespace {

// A transform never takes a value with a NaN or an infinity: one such value would spread to
// every child, collider and camera for good. The setters keep the old value instead.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         glm::dot(q, q) > 1e-12f;
}

}  // namespace

Transform::~Transform() {
  if (mWatcher && mMovedUnseen) mWatcher->TransformGone(*this);
}

void Transform::Notify() {
  mMovedUnseen = true;
  mWatcher->TransformMoved(*this);
}

void Transform::SetLocalPosition(const Vec3& p) {
  if (!Finite(p)) return;
  mLocalPosition = p;
  Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
  if (!Finite(q)) return;
  mLocalRotation = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
  if (!Finite(s)) return;
  mLocalScale = s;
  Touch();
}

Mat4 Transform::LocalToWorld() const {
  Mat4 local = glm::translate(Mat4(1.0f), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
               glm::scale(Mat4(1.0f), mLocalScale);
  return mParent ? mParent->LocalToWorld() * local : local;
}

Vec3 Transform::Position() const {
  return mParent ? mParent->TransformPoint(mLocalPosition) : mLocalPosition;
}

Quat Transform::Rotation() const {
  return mParent ? glm::normalize(mParent->Rotation() * mLocalRotation) : mLocalRotation;
}

Vec3 Transform::LossyScale() const {
  return mParent ? mParent->LossyScale() * mLocalScale : mLocalScale;
}

void Transform::SetPosition(const Vec3& p) {
  const Vec3 local = mParent ? mParent->InverseTransformPoint(p) : p;
  if (!Finite(p) || !Finite(local)) return;
  mLocalPosition = local;
  Touch();
}

void Transform::SetRotation(const Quat& q) {
  if (!Finite(q)) return;
  const Quat local = mParent ? glm::normalize(glm::inverse(mParent->Rotation()) * q) : glm::normalize(q);
  if (!Finite(local)) return;
  mLocalRotation = local;
  Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Scale, rotate and move up the chain: the same point the composed matrices give, without
  // building a 4x4 matrix per ancestor (this is the hot path of every world position).
  const Vec3 p = mLocalPosition + mLocalRotation * (mLocalScale * local);
  return mParent ? mParent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1.0f));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  const Vec3 d = target - Position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, up));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->mChildren) {
      if (c->Object().Name() == part && !c->Object().IsDestroyPending()) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->mParent) {
    if (t == &other) return true;
  }
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->mParent) t = t->mParent;
  return *t;
}

int Transform::SiblingIndex() const {
  if (!mParent) return -1;
  auto it = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
  return int(it - mParent->mChildren.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!mParent) return;
  auto& v = mParent->mChildren;
  v.erase(std::find(v.begin(), v.end(), this));
  index = std::clamp(index, 0, int(v.size()));
  v.insert(v.begin() + index, this);
  mParent->Touch();
  ++mOwner.GetWorld().mHierarchyVersion;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == mParent) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  const uint64_t oldAncestors = WorldVersion() - mVersion;
  World& world = mOwner.GetWorld();
  if (mParent) {
    auto& v = mParent->mChildren;
    v.erase(std::find(v.begin(), v.end(), this));
  } else {
    world.RemoveFromRoots(mOwner);
  }
  mParent = parent;
  ++world.mHierarchyVersion;
  if (parent) {
    parent->mChildren.push_back(this);
  } else {
    world.mRoots.push_back(&mOwner);
  }
  if (worldPositionStays) {
    // Under a parent of zero scale no local value gives the old world pose: such values are not
    // taken (the local values stay as they were).
    const Vec3 position = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    const Quat rotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
    const Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
    const Vec3 scale(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                     ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    if (Finite(position)) mLocalPosition = position;
    if (Finite(rotation)) mLocalRotation = rotation;
    if (Finite(scale)) mLocalScale = scale;
  }
  // The world version is a sum over the ancestors, and the new ones may sum to less than the old:
  // carry the old ancestors' share, so this subtree's world versions still only grow.
  mVersion += oldAncestors + 1;
  if (mWatched && !mMovedUnseen) Notify();
  world.OnActiveChanged(mOwner);
}

}  // namespace cc

#pragma once
/// Position, rotation and scale of a scene object, in a parent-child hierarchy.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

class SceneObject;
class Transform;

/// An engine system told when watched transforms move, so it need not poll them. Set on a
/// transform with Transform::SetWatcher; it must outlive every transform it watches (the world's
/// systems outlive its objects).
class TransformWatcher {
 public:
  /// `t` (or its place in the hierarchy) changed; called once until the watcher calls
  /// t.ClearMoved(). Its descendants moved with it. Must not change transforms.
  virtual void TransformMoved(Transform& t) = 0;
  /// `t` goes away while a move of it is unseen (not yet cleared).
  virtual void TransformGone(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : mOwner(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  /// The object this transform belongs to.
  SceneObject& Object() const { return mOwner; }

  // Local values, relative to the parent (world values for a root object).
  const Vec3& LocalPosition() const { return mLocalPosition; }
  const Quat& LocalRotation() const { return mLocalRotation; }
  const Vec3& LocalScale() const { return mLocalScale; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 LocalEulerAngles() const { return EulerFromQuat(mLocalRotation); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  // World values. Setting them on a child converts through the parent.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  /// Local-to-world matrix.
  Mat4 LocalToWorld() const;
  /// Direction vectors of the world rotation.
  Vec3 Forward() const { return Rotation() * Vectors::Forward; }
  Vec3 Right() const { return Rotation() * Vectors::Right; }
  Vec3 Up() const { return Rotation() * Vectors::Up; }
  /// Points between this transform's local space and world space.
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }
  /// Turns the object so that +Z points at `target`.
  void LookAt(const Vec3& target, const Vec3& up = Vectors::Up);
  /// Moves by `delta` in world space.
  void Translate(const Vec3& delta) { SetPosition(Position() + delta); }
  /// Rotates by Euler degrees in local space.
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(mLocalRotation * QuatFromEuler(eulerDegrees)); }

  // Hierarchy.
  Transform* Parent() const { return mParent; }
  /// Children in sibling order. Do not keep the reference across changes of the hierarchy.
  const std::vector<Transform*>& Children() const { return mChildren; }
  int ChildCount() const { return int(mChildren.size()); }
  Transform* Child(int i) const { return (i >= 0 && i < ChildCount()) ? mChildren[i] : nullptr; }
  /// Direct child with that name, or a path "a/b/c" of names below this transform; null when none.
  Transform* Find(std::string_view path) const;
  /// Moves under `parent` (null: to the root). With worldPositionStays the world pose is kept,
  /// otherwise the local values are kept. Refuses cycles.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// Index among the parent's children (or among the roots: -1).
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  bool IsChildOf(const Transform& other) const;
  Transform& Root();

  /// Counts every change of the local pose of this transform; used by systems to notice moves.
  /// The system told of this transform's moves (null: none). One watcher per transform.
  void SetWatcher(TransformWatcher* watcher) {
    mWatcher = watcher;
    mWatched = watcher != nullptr;
  }
  TransformWatcher* Watcher() const { return mWatcher; }
  /// The watcher has seen the last move; the next one is told again.
  void ClearMoved() { mMovedUnseen = false; }

  uint64_t Version() const { return mVersion; }
  /// Sum of the versions of this transform and its ancestors: changes when the world pose may have.
  uint64_t WorldVersion() const {
    uint64_t v = mVersion;
    for (const Transform* t = mParent; t; t = t->mParent) v += t->mVersion;
    return v;
  }

 private:
  friend class World;
  void Touch() {
    ++mVersion;
    if (mWatched && !mMovedUnseen) Notify();
  }
  void Notify();

  // What a move and a world-pose read touch fills the first 64 bytes (the first cache line of its
  // object, see SceneObject); the rest is read on hierarchy changes and by the watcher.
  Vec3 mLocalPosition{0.0f};
  Quat mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 mLocalScale{1.0f};
  bool mWatched = false;      // mWatcher is set
  bool mMovedUnseen = false;  // the watcher was told and has not cleared it
  uint64_t mVersion = 1;
  Transform* mParent = nullptr;
  TransformWatcher* mWatcher = nullptr;
  std::vector<Transform*> mChildren;
  SceneObject& mOwner;
};

}  // namespace cc

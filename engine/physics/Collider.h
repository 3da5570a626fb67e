#pragma once
/// Collider components: the shapes the physics world knows. A collider takes part while it is
/// enabled and its object is active (it joins in OnEnable and leaves in OnDisable, destruction
/// included). Its world pose is its object's transform, scale applied to the shape.
///
/// Static or dynamic: a collider is dynamic when its object or an ancestor carries a Rigidbody or a
/// CharacterController, or once its transform has moved after it joined (from then on for good).
/// Every other collider is static scenery. Trigger events only fire for pairs with at least one
/// trigger and at least one dynamic collider.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

/// Shape families understood by the physics world.
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;  ///< A trigger volume: reports enter/exit, never blocks or is hit by rays.
  Vec3 center{0.0f};       ///< Shape centre in the object's local space, metres (scaled with the object).

  /// The Rigidbody on this object or its nearest ancestor that has one; null when none.
  Rigidbody* AttachedRigidbody() const;
  /// True while this collider is part of a physics world (enabled and active).
  bool IsRegistered() const { return mState != nullptr; }
  /// True when the physics world treats this collider as moving (see the file comment).
  bool IsDynamic() const;
  /// The shape family.
  virtual ColliderShape Shape() const = 0;
  /// Tells the physics that a shape field (isTrigger, center, the size fields) was changed by code
  /// on a registered collider. Not needed for values set in the frame it was added, through
  /// reflection (content, the driver's `set`), or together with a move of its transform: those
  /// are noticed anyway. Colliders are not polled for changes.
  void ShapeChanged();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// Shape size parameters in local units; the world compares them when told of a change (or a
  /// move) and rebuilds on change.
  virtual Vec4 ShapeParams() const = 0;

 private:
  friend class PhysicsWorld;
  friend struct ColliderState;
  ColliderState* mState = nullptr;  // owned by the physics world while registered
  bool mMoved = false;              // moved while registered: dynamic for good, across re-enabling
};

/// An oriented box.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};  ///< Edge lengths in local units, metres, each > 0.
  ColliderShape Shape() const override { return ColliderShape::Box; }

 protected:
  Vec4 ShapeParams() const override { return Vec4(size, 0.0f); }
};

/// A sphere; non-uniform scale uses the largest axis.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  ///< Metres, > 0.
  ColliderShape Shape() const override { return ColliderShape::Sphere; }

 protected:
  Vec4 ShapeParams() const override { return Vec4(radius, 0.0f, 0.0f, 0.0f); }
};

/// A capsule along the local Y axis; scale Y stretches the height, the larger of X and Z the radius.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  ///< Metres, > 0.
  float height = 2.0f;  ///< Total height including both caps, metres (at least 2 × radius is used).
  ColliderShape Shape() const override { return ColliderShape::Capsule; }

 protected:
  Vec4 ShapeParams() const override { return Vec4(radius, height, 0.0f, 0.0f); }
};

/// A static triangle mesh, typically filled from code (city generator). The mesh is read when the
/// collider joins the world; after changing the data at run time call MeshChanged().
/// A mesh collider never contains a point (ray casts from inside a closed mesh still hit it).
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;  ///< Vertex positions in local units, metres.
  std::vector<int> indices;    ///< Three indices per triangle into `vertices`; a count not divisible by 3 drops the rest.

  /// Replaces the mesh and rebuilds it in the world if registered.
  void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);
  /// Tells the world the mesh data was edited in place.
  void MeshChanged();
  ColliderShape Shape() const override { return ColliderShape::Mesh; }

 protected:
  Vec4 ShapeParams() const override { return Vec4(float(mRevision), float(vertices.size()), float(indices.size()), 0.0f); }

 private:
  uint32_t mRevision = 0;
};

}  // namespace cc

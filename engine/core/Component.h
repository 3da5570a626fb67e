#pragma once
/// Base of every behaviour attached to a scene object. Override only what is used.
#include <cstdint>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace cc {

class Collider;
struct TypeInfo;

/// A pointer (finger or mouse button) event delivered to a world collider or a UI element.
struct PointerEvent {
  int pointerId = 0;        ///< Finger number, or -1 for the mouse.
  Vec2 screenPosition{0};   ///< Pixels from the bottom-left of the window.
  Vec3 worldPoint{0};       ///< Where a camera ray hit the collider (world objects only).
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// Runs once, at the first start pass at which the object is active and the component enabled;
  /// never inside Instantiate, so a creator can set fields first.
  virtual void Start() {}
  /// Every frame while active and enabled.
  virtual void Update() {}
  /// Every physics step (0.02 s) while active and enabled, before the simulation.
  virtual void FixedUpdate() {}
  /// A collider entered / left a trigger of this object, or this object entered / left a trigger.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// The pointer was pressed on / released after a press on this object's collider or UI element.
  virtual void OnPointerDown(const PointerEvent& /*event*/) {}
  virtual void OnPointerUp(const PointerEvent& /*event*/) {}

  /// Engine hooks: the component became active-and-enabled (before the first Start too) / stopped
  /// being so (also before destruction) / is about to be destroyed.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  SceneObject& Object() const { return *mObject; }
  Transform& GetTransform() const { return mObject->GetTransform(); }
  World& GetWorld() const { return mObject->GetWorld(); }
  template <class T>
  T* GetComponent() const { return mObject->GetComponent<T>(); }

  bool Enabled() const { return mEnabled; }
  /// Enables or disables this component alone; a disabled component gets no per-frame calls.
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return mEnabled && mObject && mObject->ActiveInHierarchy() && !mDestroyed; }
  bool HasStarted() const { return mStarted; }
  bool IsDestroyed() const { return mDestroyed; }
  /// Unique number of this component for the whole process; never reused.
  uint64_t Serial() const { return mSerial; }
  /// Registered type of this component; null for an unregistered type.
  const TypeInfo* Type() const;
  /// Registered type name, or "Component".
  std::string TypeName() const;

  /// Runs a timed sequence owned by this component: it runs at once to its first wait and ends with
  /// the component, its object's deactivation, or the scene.
  void StartCoroutine(Coroutine coroutine);
  /// Ends every timed sequence of this component.
  void StopAllCoroutines();

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* mObject = nullptr;
  uint64_t mSerial = 0;
  bool mEnabled = true;
  bool mStarted = false;
  bool mEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool mDestroyed = false;
};

}  // namespace cc

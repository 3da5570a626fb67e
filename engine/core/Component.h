#pragma once
/// Base of every behaviour attached to a scene object. Override only what is used.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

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

class Component;

/// What the engine knows of one C++ component class, made once per class on first use: a small
/// number for type queries and which per-frame hooks the class overrides (the update passes visit
/// only the components that have them).
struct ComponentClass {
  uint32_t id = 0;             ///< 1, 2, ... in order of first use; 0 is never used.
  bool hasUpdate = true;       ///< The class (or a base below Component) overrides Update().
  bool hasFixedUpdate = true;  ///< The class (or a base below Component) overrides FixedUpdate().
};

namespace detail {
uint32_t NextComponentClassId();

// True unless `&T::Update` names Component's own Update; an inaccessible or overloaded Update
// counts as overridden, so such a class is still called.
template <class T>
constexpr bool OverridesUpdate() {
  if constexpr (requires { &T::Update; }) return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  else return true;
}
template <class T>
constexpr bool OverridesFixedUpdate() {
  if constexpr (requires { &T::FixedUpdate; }) return !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  else return true;
}
}  // namespace detail

/// The ComponentClass of T (a Component subclass).
template <class T>
const ComponentClass& ComponentClassOf() {
  static const ComponentClass c{detail::NextComponentClassId(), detail::OverridesUpdate<T>(), detail::OverridesFixedUpdate<T>()};
  return c;
}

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
  bool IsActiveAndEnabled() const { return mEnabled && mObjectActive && !mDestroyed && mObject; }
  bool HasStarted() const { return mStarted; }
  bool IsDestroyed() const { return mDestroyed; }
  /// Unique number of this component for the whole process; never reused.
  uint64_t Serial() const { return mSerial; }
  /// Registered type of this component; null for an unregistered type.
  const TypeInfo* Type() const;
  /// Registered type name, or "Component".
  std::string TypeName() const;
  /// The class data given when the component was added (null for one never added to an object).
  const ComponentClass* Class() const { return mClass; }

  /// Runs a timed sequence owned by this component: it runs at once to its first wait and ends with
  /// the component, its object's deactivation, or the scene.
  void StartCoroutine(Coroutine coroutine);
  /// Ends every timed sequence of this component.
  void StopAllCoroutines();

 private:
  friend class SceneObject;
  friend class World;
  // The state the update passes test comes right after the vtable pointer, so testing a component
  // reads only the cache line its call reads anyway.
  bool mEnabled = true;
  bool mObjectActive = true;  // the object's ActiveInHierarchy, kept by the object
  bool mStarted = false;
  bool mEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool mDestroyed = false;
  int mOrder = 0;  // execution order, taken when it starts
  SceneObject* mObject = nullptr;
  const ComponentClass* mClass = nullptr;
  uint64_t mSerial = 0;
};

inline bool SceneObject::IsComponentDead(const Component& c) { return c.IsDestroyed(); }

namespace detail {
// Whether components of class `id` are a T, learned from the first one asked about (the answer
// depends only on the two classes) and kept: -1 unknown, 0 no, 1 yes.
template <class T>
std::vector<int8_t>& IsATable() {
  static std::vector<int8_t> table;
  return table;
}
}  // namespace detail

/// `c` as a T (T itself, a base of it or an interface it implements), or null: what a dynamic_cast
/// answers, at the cost of one table read once the pair of classes has been seen.
template <class T>
T* ComponentAs(Component& c) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, Component>) {
    return &c;
  } else {
    const ComponentClass* k = c.Class();
    if (!k) return dynamic_cast<T*>(&c);
    std::vector<int8_t>& table = detail::IsATable<U>();
    if (k->id >= table.size()) table.resize(k->id + 1, int8_t(-1));
    int8_t& known = table[k->id];
    if (known < 0) known = dynamic_cast<T*>(&c) ? 1 : 0;
    if (!known) return nullptr;
    if constexpr (requires(Component* p) { static_cast<T*>(p); }) return static_cast<T*>(&c);
    else return dynamic_cast<T*>(&c);
  }
}
template <class T>
const T* ComponentAs(const Component& c) {
  return ComponentAs<const T>(const_cast<Component&>(c));
}

}  // namespace cc

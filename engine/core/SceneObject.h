#pragma once
/// A scene object: a name, tag, layer, active flag, a Transform and components.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/ObjectId.h"
#include "engine/core/Transform.h"

namespace cc {

class Component;
class World;
struct ComponentClass;
struct TypeInfo;
template <class T>
const ComponentClass& ComponentClassOf();
template <class T>
T* ComponentAs(Component& c);

/// Layer numbers with a fixed meaning; content may name up to 32 layers.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int UI = 5;
/// Layer number for a name ("Default", "Ignore Raycast", "UI", or one registered with
/// RegisterLayer); -1 when unknown.
int FromName(std::string_view name);
/// Name of a layer number; empty when unknown.
std::string ToName(int layer);
/// Registers a further layer name at a free number (8..31) and returns it (the same for a known name).
int Register(std::string_view name);
/// Bit mask of every layer except "Ignore Raycast".
inline constexpr uint32_t DefaultRaycastMask = ~(1u << IgnoreRaycast);
}  // namespace Layers

// Aligned to a cache line, so its transform's pose, version and parent (the first member) share one.
class alignas(64) SceneObject {
 public:
  SceneObject(World& world, ObjectId id, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  static void* operator new(size_t size) { return BlockPool<SceneObject>::Take(size); }
  static void operator delete(void* p, size_t size) { BlockPool<SceneObject>::Give(p, size); }

  ObjectId Id() const { return mId; }
  World& GetWorld() const { return mWorld; }

  const std::string& Name() const { return mName; }
  void SetName(std::string name);
  /// Tag; "Untagged" by default.
  const std::string& Tag() const { return mTag; }
  void SetTag(std::string tag) { mTag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return mTag == tag; }
  /// Layer number 0..31.
  int Layer() const { return mLayer; }
  void SetLayer(int layer) {
    mLayer = (layer >= 0 && layer < 32) ? layer : 0;
    ++sLayerChanges;
  }
  /// How many times any object's layer was set: a copy of layers read at one count is still
  /// right while the count is the same.
  static uint64_t LayerChanges() { return sLayerChanges; }

  /// The object's own active flag.
  bool ActiveSelf() const { return mActiveSelf; }
  /// Active itself and all its ancestors: only then do its components get calls and is it shown.
  bool ActiveInHierarchy() const { return mActiveInHierarchy; }
  /// Activates or deactivates; components of the subtree get OnEnable/OnDisable as their state changes.
  void SetActive(bool active);

  /// True once Destroy was called on it or an ancestor (it still exists until the end of the frame).
  bool IsDestroyPending() const { return mDestroyPending; }

  Transform& GetTransform() { return mTransform; }
  const Transform& GetTransform() const { return mTransform; }
  /// The parent object, or null for a root.
  SceneObject* Parent() const;

  // Components.
  /// Adds a component of type T; it starts at the next start pass at which the object is active.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c), ComponentClassOf<T>());
    return raw;
  }
  /// Adds a component by registered type name; null (and a message) when the name is unknown.
  Component* AddComponent(std::string_view typeName);
  /// First component that is a T (or derived from T), not pending destruction; null when none.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : mComponents) {
      if (IsComponentDead(*c)) continue;
      if (T* t = ComponentAs<T>(*c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents) {
      if (IsComponentDead(*c)) continue;
      if (T* t = ComponentAs<T>(*c)) out.push_back(t);
    }
    return out;
  }
  /// Depth-first search of this object and its descendants.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !mActiveInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : mTransform.Children()) {
      if (T* t = child->Object().template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// Searches this object and its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent()) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  /// Every component, in the order they were added (including ones pending destruction).
  const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }
  /// Component by registered type name (or a type derived from it); null when none.
  Component* GetComponentByTypeName(std::string_view typeName) const;

 private:
  friend class World;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !mActiveInHierarchy) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : mTransform.Children()) child->Object().CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c, const ComponentClass& cls);
  static inline bool IsComponentDead(const Component& c);  // defined in Component.h
  void RefreshActiveInHierarchy(bool parentActive);

  Transform mTransform;
  World& mWorld;
  ObjectId mId;
  std::string mName;
  std::string mTag = "Untagged";
  int mLayer = 0;
  static inline uint64_t sLayerChanges = 0;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = true;
  bool mDestroyPending = false;
  std::vector<std::unique_ptr<Component>> mComponents;
};

}  // namespace cc

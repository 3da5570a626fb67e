#pragma once
/// Weak references to scene objects and components. A Ref reads as absent (null) once its object is
/// destroyed, including by a scene unload; never keep a raw pointer across frames.
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/ObjectId.h"
#include "engine/core/SceneObject.h"

namespace cc {

/// Looks up a live object by handle in the current world; null when gone (defined in World.cpp).
SceneObject* ResolveObject(ObjectId id);

template <class T>
class Ref;

/// Weak reference to a scene object.
template <>
class Ref<SceneObject> {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(SceneObject* o) : mId(o ? o->Id() : ObjectId{}) {}
  Ref(SceneObject& o) : mId(o.Id()) {}

  SceneObject* Get() const { return mId.IsNull() ? nullptr : ResolveObject(mId); }
  SceneObject* operator->() const { return Get(); }
  SceneObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return mId; }
  void Reset() { mId = {}; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

 private:
  ObjectId mId;
};

using ObjectRef = Ref<SceneObject>;

/// Weak reference to a component: absent once the component or its object is destroyed.
/// T may be incomplete where the Ref is only declared or read; assigning needs the full type.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* c) { Assign(c); }
  Ref(T& c) { Assign(&c); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { Assign(other.Get()); }

  T* Get() const {
    if (mId.IsNull()) return nullptr;
    SceneObject* o = ResolveObject(mId);
    if (!o) return nullptr;
    // Found by address among the object's components (no component read but the match's); the
    // serial tells a later component at a reused address from this one.
    for (const auto& c : o->Components()) {
      if (c.get() == mBase) return c->Serial() == mSerial && !c->IsDestroyed() ? mPtr : nullptr;
    }
    return nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return mId; }
  void Reset() { *this = Ref(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

 private:
  void Assign(T* c) {
    static_assert(std::is_base_of_v<Component, T>, "Ref<T> needs a SceneObject or a Component type");
    if (!c) return;
    mPtr = c;
    mBase = c;
    mSerial = c->Serial();
    mId = c->Object().Id();
  }
  ObjectId mId;
  uint64_t mSerial = 0;
  T* mPtr = nullptr;
  const Component* mBase = nullptr;  // mPtr as the Component it is (not the same address for every T)
};

}  // namespace cc

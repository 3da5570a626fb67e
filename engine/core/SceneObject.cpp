/*
 * Keeps a table of 32 layer names and implements the parts of a scene object that need the world
 * or the type registry. Components made by type name come from the registry's factory and pass
 * through Attach, which takes ownership and then registers them with the world. Active state is
 * held as the object's own flag and as that flag combined with its ancestors'; components carry a
 * copy of the combined one.
 */
#include "engine/core/SceneObject.h"

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace cc {

namespace Layers {
namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int FromName(std::string_view name) {
  const auto& n = Names();
  for (int i = 0; i < 32; ++i) {
    // Unnamed slots hold empty strings; without the first test an empty name would match slot 3.
    if (!n[i].empty() && n[i] == name) return i;
  }
  return -1;
}

std::string ToName(int layer) { return (layer >= 0 && layer < 32) ? Names()[layer] : std::string(); }

int Register(std::string_view name) {
  if (int l = FromName(name); l >= 0) return l;
  auto& n = Names();
  // Starts at 8, so the unnamed slots 3, 6 and 7 are not handed out; once all 24 are taken the
  // result is 0, the default layer.
  for (int i = 8; i < 32; ++i) {
    if (n[i].empty()) {
      n[i] = std::string(name);
      return i;
    }
  }
  LogError("no free layer for '" + std::string(name) + "'");
  return 0;
}
}  // namespace Layers

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : mTransform(*this), mWorld(world), mId(id), mName(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
  mName = std::move(name);
  ++mWorld.mObjectSetVersion;
}

SceneObject* SceneObject::Parent() const {
  return mTransform.Parent() ? &mTransform.Parent()->Object() : nullptr;
}

void SceneObject::SetActive(bool active) {
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  mWorld.OnActiveChanged(*this);
}

// Under an inactive parent a child with its own flag set becomes inactive here but keeps that
// flag, so a later call with an active parent restores it.
void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  mActiveInHierarchy = parentActive && mActiveSelf;
  for (const auto& c : mComponents) c->mObjectActive = mActiveInHierarchy;
  for (Transform* c : mTransform.Children()) c->Object().RefreshActiveInHierarchy(mActiveInHierarchy);
}

void SceneObject::Attach(std::unique_ptr<Component> c, const ComponentClass& cls) {
  Component& ref = *c;
  // The owner, active flag and class are filled in before the world sees the component.
  ref.mObject = this;
  ref.mObjectActive = mActiveInHierarchy;
  ref.mClass = &cls;
  mComponents.push_back(std::move(c));
  mWorld.RegisterComponent(ref);
}


Component* SceneObject::AddComponent(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  // Abstract types are registered without a factory, so they are refused here too.
  if (!type || !type->create || !type->componentClass) {
    LogError("unknown component type '" + std::string(typeName) + "'");
    return nullptr;
  }
  auto c = type->create();
  Component* raw = c.get();
  Attach(std::move(c), *type->componentClass);
  return raw;
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
  const TypeInfo* wanted = TypeRegistry::Instance().Find(typeName);
  if (!wanted) return nullptr;
  for (const auto& c : mComponents) {
    if (c->IsDestroyed()) continue;
    const TypeInfo* t = c->Type();
    if (t && t->IsA(*wanted)) return c.get();
  }
  return nullptr;
}

}  // namespace cc

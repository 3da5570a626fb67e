/*
 * Forwards enable changes and coroutine requests to the object's world, and looks up type data in
 * the registry.
 */
#include "engine/core/Component.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace cc {

namespace detail {
uint32_t NextComponentClassId() {
  static uint32_t next = 0;
  return ++next;
}
}  // namespace detail

void Component::SetEnabled(bool enabled) {
  if (mEnabled == enabled) return;
  // Stored before the call, so the world's handler already reads the new state; without an object
  // only the flag changes.
  mEnabled = enabled;
  if (mObject) mObject->GetWorld().OnComponentEnabledChanged(*this);
}

const TypeInfo* Component::Type() const { return TypeRegistry::Instance().Of(*this); }

std::string Component::TypeName() const {
  const TypeInfo* t = Type();
  return t ? t->name : std::string("Component");
}

void Component::StartCoroutine(Coroutine coroutine) {
  // Returning here destroys the coroutine unrun, since its frame starts suspended.
  if (!mObject || mDestroyed) return;
  mObject->GetWorld().StartCoroutine(*this, std::move(coroutine));
}

void Component::StopAllCoroutines() {
  if (mObject) mObject->GetWorld().StopCoroutines(*this);
}

}  // namespace cc

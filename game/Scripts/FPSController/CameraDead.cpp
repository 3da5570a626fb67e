/*
 * Puts the camera at the death pose, then runs two coroutines that are timed independently from
 * the same start. They share the overlay reference: the first fills it, and the second creates the
 * panel, then removes the overlay and finally this object.
 */
#include "CameraDead.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Catalogue.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {

// Places a UI template under the map's UI root, keeping its own layout values.
SceneObject* InstantiateUnderCanvas(World& world, std::string_view path) {
  SceneObject* o = Content::Instantiate(world, std::string(path));
  if (!o) return nullptr;
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) o->GetTransform().SetParent(&canvas->GetTransform(), false);
  return o;
}

// Deactivating first takes the object off the screen at once, without waiting for its destruction.
// Null is accepted, so the panel still follows when no overlay was created.
void RemoveObject(SceneObject* o) {
  if (!o) return;
  o->SetActive(false);
  cc::Destroy(o);
}

}  // namespace

CC_REGISTER_COMPONENT(CameraDead, cc::Component) {
  t.Field("_DeadCameraPos", &CameraDead::_DeadCameraPos);
  t.Field("_DeadCameraRot", &CameraDead::_DeadCameraRot);
  // The empty setters make both references readable by name while ignoring writes.
  t.Property<ObjectRef>("_BloodCanvas", [](const CameraDead& c) { return ObjectRef(c.BloodCanvas()); },
                        [](CameraDead&, const ObjectRef&) {});
  t.Property<ObjectRef>("_PanelDead", [](const CameraDead& c) { return ObjectRef(c.PanelDeadObject()); },
                        [](CameraDead&, const ObjectRef&) {});
}

void CameraDead::Start() {
  GetTransform().SetPositionAndRotation(_DeadCameraPos, QuatFromEuler(_DeadCameraRot));
  StartCoroutine(_BloodSequence());
  StartCoroutine(_PanelSequence());
}

Coroutine CameraDead::_BloodSequence() {
  co_await WaitForSeconds(0.8);
  _BloodCanvas = InstantiateUnderCanvas(GetWorld(), Catalogue::Templates::PanelBlood);
}

Coroutine CameraDead::_PanelSequence() {
  co_await WaitForSeconds(1.5);
  _PanelDead = InstantiateUnderCanvas(GetWorld(), Catalogue::Templates::PanelDead);
  RemoveObject(_BloodCanvas.Get());
  // Comes last because this object owns the running coroutine.
  RemoveObject(&Object());
}

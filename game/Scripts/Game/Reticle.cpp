/*
 * Decides every frame whether a gun is ready to aim and switches the cross and the hit marker to
 * match. NoteHit only stores the time in a static shared by all instances, which Update compares
 * with the clock.
 */
#include "Scripts/Game/Reticle.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/HudSprites.h"
#include "Scripts/Game/ShootIco.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Reticle, cc::Component) {
  t.Field("_Reticle", &Reticle::_Reticle);
  t.Field("_HitMarker", &Reticle::_HitMarker);
}

namespace {
void Show(const ObjectRef& ref, bool on) {
  if (SceneObject* o = ref.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
}
}  // namespace

void Reticle::NoteHit() { sLastHit = Time::time; }

bool Reticle::GunInHand() {
  if (ObjectsGL::_PlayerHide || ObjectsGL::_Lifes <= 0) return false;
  FPSController* fps = ObjectsGL::_FPSController.Get();
  SceneObject* button = fps ? fps->_IcoShoot.Get() : nullptr;
  // A fire button hidden itself or through a parent counts as no gun in hand.
  if (!button || !button->ActiveInHierarchy()) return false;
  const ShootIco* shoot = button->GetComponent<ShootIco>();
  const ItemsClass* entry = shoot ? shoot->_ItemsClass.Get() : nullptr;
  return entry && entry->Type == "Gun";
}

void Reticle::Update() {
  (void)HudSprites::Registered();
  const bool aim = GunInHand();
  Show(_Reticle, aim);
  // Needs aim as well, so the marker goes with the cross even before its time is up.
  Show(_HitMarker, aim && Time::time - sLastHit < kHitMarkerTime);
}

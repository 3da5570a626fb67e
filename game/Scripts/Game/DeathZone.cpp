/*
 * Turns trigger entries into damage chosen by the entering object's tag, while the zone is young
 * enough.
 */
#include "Scripts/Game/DeathZone.h"

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Damage.h"

using namespace cc;

CC_REGISTER_COMPONENT(DeathZone, cc::Component) {
  t.Field("_Damage", &DeathZone::_Damage);
  // Reflection can read the start time, but the empty setter drops writes, so Start alone sets it.
  t.Property<float>("_Timer", [](const DeathZone& z) { return z.StartTime(); }, [](DeathZone&, const float&) {});
}

void DeathZone::Start() { _Timer = Time::time; }

void DeathZone::OnTriggerEnter(Collider& other) {
  // A zone started at 12.0 s ignores an entry at 12.3 s.
  if (Time::time - _Timer > kLiveTime) return;
  SceneObject& o = other.Object();
  if (o.CompareTag(Catalogue::Tags::Bots)) Damage::HitPeople(o, _Damage);
  if (o.CompareTag(Catalogue::Tags::Car)) Damage::HitCar(o, _Damage);
  if (o.CompareTag(Catalogue::Tags::DestroyObjects)) Damage::HitProp(o, _Damage);
}

/*
 * Counts a fuse down in frame time and, on the frame it reaches zero, puts the explosion effect
 * where the grenade is and destroys the grenade.
 */
#include "Scripts/Objects/GrenadeBoom.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(GrenadeBoom, cc::Component) {
  t.Property<float>("_TimeLeft", [](const GrenadeBoom& g) { return g.TimeLeft(); }, [](GrenadeBoom&, const float&) {});
}

void GrenadeBoom::Update() {
  _TimeLeft -= Time::deltaTime;
  if (_TimeLeft > 0.0f) return;
  // Has to come before the grenade goes, since the effect takes its position from this transform.
  Instantiate(std::string(Catalogue::Templates::GrenadeExplosionFire), GetTransform().Position(), IdentityQuat());
  Object().SetActive(false);
  Destroy(&Object());
}

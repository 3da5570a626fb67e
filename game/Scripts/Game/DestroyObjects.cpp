/*
 * Removes the prop's whole object at zero lives or below; callers must lower _Lifes first, then
 * call the check.
 */
#include "Scripts/Game/DestroyObjects.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"

using namespace cc;

void DestroyObjects::_CheckDestroy() {
  if (_Lifes > 0) return;
  Object().SetActive(false);
  Destroy(&Object());
}

CC_REGISTER_COMPONENT(DestroyObjects, cc::Component) {
  t.Field("_Lifes", &DestroyObjects::_Lifes);
  t.Handler("_CheckDestroy", &DestroyObjects::_CheckDestroy);
}

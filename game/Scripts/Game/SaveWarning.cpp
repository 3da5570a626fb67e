/*
 * Asks the persistent store every frame whether saving fails and switches the sign only when the
 * answer differs from its present state.
 */
#include "SaveWarning.h"

#include "engine/core/Registration.h"
#include "engine/platform/Prefs.h"

using namespace cc;

CC_REGISTER_COMPONENT(SaveWarning, cc::Component) { t.Field("_Icon", &SaveWarning::_Icon); }

void SaveWarning::Start() { Show(); }

void SaveWarning::Update() { Show(); }

void SaveWarning::Show() {
  SceneObject* icon = _Icon.Get();
  if (!icon) return;
  const bool failing = Prefs::Instance().SavingFails();
  if (icon->ActiveSelf() != failing) icon->SetActive(failing);
}

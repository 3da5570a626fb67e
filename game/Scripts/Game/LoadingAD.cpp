/*
 * Counts down and then destroys its own object; the static Show creates such an overlay from the
 * template.
 */
#include "LoadingAD.h"

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "Scripts/Catalogue.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(LoadingAD, cc::Component) { t.Field("_TimeLeft", &LoadingAD::_TimeLeft); }

void LoadingAD::Update() {
  // Unscaled, so a paused or slowed game does not keep the overlay up longer.
  _TimeLeft -= Time::unscaledDeltaTime;
  if (_TimeLeft <= 0.0f) {
    Object().SetActive(false);
    cc::Destroy(&Object());
  }
}

SceneObject* LoadingAD::Show(SceneObject* uiRoot) {
  SceneObject* overlay = Instantiate(std::string(Catalogue::Templates::LoadingAD));
  if (overlay && uiRoot) overlay->GetTransform().SetParent(&uiRoot->GetTransform(), false);
  return overlay;
}

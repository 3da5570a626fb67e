/*
 * Start plays the sound, takes the point from the shared count, fills the labels and, when online,
 * lays the loading overlay under the UI root. The restart button then reloads the current scene.
 */
#include "PanelDead.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/LoadingAD.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(PanelDead, cc::Component) {
  t.Field("_Ostalos", &PanelDead::_Ostalos);
  t.Field("_IntLifes", &PanelDead::_IntLifes);
  t.Field("_TryAgain", &PanelDead::_TryAgain);
  t.Handler("_TryAgainClick", &PanelDead::_TryAgainClick);
}

namespace {
// An index past the end of the phrase table leaves the label's existing text in place.
void SetLocalised(const Ref<ui::Text>& label, size_t index) {
  if (ui::Text* text = label.Get(); text && index < Perevod::_T.size()) text->text = Perevod::_T[index];
}
}  // namespace

void PanelDead::Start() {
  Instantiate(std::string(Catalogue::Templates::SoundDeath));
  // Has to come before _IntLifes is filled, which prints the reduced count.
  ObjectsGL::_Lifes -= 1;
  SetLocalised(_Ostalos, 7);
  if (ui::Text* text = _IntLifes.Get()) text->text = std::to_string(ObjectsGL::_Lifes);
  SetLocalised(_TryAgain, 8);
  if (ObjectsGL::_Internet) LoadingAD::Show(ObjectsGL::_Canvas.Get());
}

void PanelDead::_TryAgainClick() { GetWorld().LoadScene(GetWorld().SceneIndex()); }

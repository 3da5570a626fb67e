/*
 * Fills two labels from the shared text table and leads on to the map. Start and the button
 * handler both put the loading overlay on the first root canvas, but only Start makes it depend on
 * ObjectsGL::_Internet, which ControllerMain's probe sets.
 */
#include "TaskController.h"

#include <string>

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/LoadingAD.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"

using namespace cc;

CC_REGISTER_COMPONENT(TaskController, cc::Component) {
  t.Field("_Text", &TaskController::_Text);
  t.Field("_TextStart", &TaskController::_TextStart);
  t.Handler("_NextScene", &TaskController::_NextScene);
}

namespace {
// An unset label or an index past the table's end changes nothing, so the label keeps its text.
void SetLocalised(const Ref<ui::Text>& label, size_t index) {
  if (ui::Text* text = label.Get(); text && index < Perevod::_T.size()) text->text = Perevod::_T[index];
}
}  // namespace

SceneObject* TaskController::FirstRootCanvas() const {
  for (ui::Canvas* canvas : GetWorld().FindObjectsOfType<ui::Canvas>())
    if (canvas->IsRoot()) return &canvas->Object();
  return nullptr;
}

void TaskController::Start() {
  SetLocalised(_Text, 20);
  SetLocalised(_TextStart, 12);
  if (ObjectsGL::_Internet) LoadingAD::Show(FirstRootCanvas());
}

void TaskController::_NextScene() {
  // The overlay goes up before the coroutine starts its wait, so it is requested ahead of the
  // load.
  LoadingAD::Show(FirstRootCanvas());
  StartCoroutine(_LoadScene());
}

Coroutine TaskController::_LoadScene() {
  co_await WaitForSeconds(kLoadDelay);
  GetWorld().LoadScene(std::string(Catalogue::Scenes::Map0));
}

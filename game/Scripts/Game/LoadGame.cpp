#include "LoadGame.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(LoadGame, cc::Component) {
  t.Field("_Canvas", &LoadGame::_Canvas);
  // Ahead of every other component, in every pass.
  t.ExecutionOrder(-1000);
}

void LoadGame::Start() {
  ObjectsGL::SetUp();
  ObjectsGL::_MessageText.clear();
  ObjectsGL::_Lifes = 100;
  ObjectsGL::_PlayerHide = false;
  ObjectsGL::_PlayerDead = false;

  if (!_Canvas) _Canvas = GetWorld().FindByName(Catalogue::Objects::Canvas);
  ObjectsGL::_Canvas = _Canvas;

  Prefs& prefs = Prefs::Instance();
  // The stored sensitivity is trusted (no clamping); only a value that is not a number at all
  // falls back, as the look step could never recover from it.
  const float sensitivity = prefs.GetFloat(Catalogue::SaveKeys::Sensitivity, 1.0f);
  FPSController::Sensitivity = std::isfinite(sensitivity) ? sensitivity : 1.0f;
  ObjectsGL::_TaskID = prefs.GetInt(Catalogue::SaveKeys::TaskID, 0);
  ObjectsGL::_Money = prefs.GetInt(Catalogue::SaveKeys::Money, 0);
  BackPackStore::_LoadBackPack();

  if (ObjectsGL::_Internet) Instantiate(std::string(Catalogue::Templates::LoadingAD), ObjectsGL::_Canvas.Get());
}

#include "LoadGame.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/Game/Setup.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {

// The first run's sensitivity; the range is the settings panel's.
constexpr float kDefaultSensitivity = 1.0f;

}  // namespace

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
  // A stored sensitivity that is missing, not a number (a NaN is stored as NULL) or infinite falls
  // back to the default, one outside the settings panel's range to its nearest bound: a huge
  // value would turn the first look drag into an infinite rotation, and 0 would freeze the look.
  const float sensitivity = prefs.GetFloat(Catalogue::SaveKeys::Sensitivity, kDefaultSensitivity);
  FPSController::Sensitivity = std::isfinite(sensitivity)
                                   ? std::clamp(sensitivity, Setup::kMin, Setup::kMax)
                                   : kDefaultSensitivity;
  ObjectsGL::_TaskID = prefs.GetInt(Catalogue::SaveKeys::TaskID, 0);
  ObjectsGL::_Money = prefs.GetInt(Catalogue::SaveKeys::Money, 0);
  BackPackStore::_LoadBackPack();
  Setup::LoadVolumes();

  if (ObjectsGL::_Internet) Instantiate(std::string(Catalogue::Templates::LoadingAD), ObjectsGL::_Canvas.Get());
}

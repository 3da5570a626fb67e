#include "Setup.h"

#include <charconv>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(Setup, cc::Component) {
  t.Field("_TextSens", &Setup::_TextSens);
  t.Field("_TextIntSens", &Setup::_TextIntSens);
  t.Field("_TextContinue", &Setup::_TextContinue);
  t.Field("_TextMeinMenu", &Setup::_TextMeinMenu);
  t.Handler("_Minus", &Setup::_Minus);
  t.Handler("_Plus", &Setup::_Plus);
  t.Handler("_Continue", &Setup::_Continue);
  t.Handler("_MainMenu", &Setup::_MainMenu);
}

namespace {
void SetLocalised(const Ref<ui::Text>& label, size_t index) {
  if (ui::Text* text = label.Get(); text && index < Perevod::_T.size()) text->text = Perevod::_T[index];
}
}  // namespace

std::string Setup::ShownValue(float sensitivity) {
  // nearbyint rounds halfway cases to even under the default rounding mode.
  const float tenths = std::nearbyint(sensitivity * 10.0f);
  const float shown = tenths / 10.0f;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown);
  return std::string(buffer, result.ptr);
}

void Setup::Start() {
  SetLocalised(_TextSens, 9);
  if (ui::Text* text = _TextIntSens.Get()) text->text = ShownValue(FPSController::Sensitivity);
  SetLocalised(_TextContinue, 10);
  SetLocalised(_TextMeinMenu, 11);
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) GetTransform().SetParent(&canvas->GetTransform(), false);
}

void Setup::_Minus() {
  FPSController::Sensitivity -= kStep;
  if (FPSController::Sensitivity <= kMin) FPSController::Sensitivity = kMin;
  _SaveData();
}

void Setup::_Plus() {
  FPSController::Sensitivity += kStep;
  if (FPSController::Sensitivity >= kMax) FPSController::Sensitivity = kMax;
  _SaveData();
}

void Setup::_SaveData() {
  if (ui::Text* text = _TextIntSens.Get()) text->text = ShownValue(FPSController::Sensitivity);
  Prefs::Instance().SetFloat(Catalogue::SaveKeys::Sensitivity, FPSController::Sensitivity);
}

void Setup::_Continue() {
  Object().SetActive(false);
  cc::Destroy(&Object());
}

void Setup::_MainMenu() { GetWorld().LoadScene(std::string(Catalogue::Scenes::Main)); }

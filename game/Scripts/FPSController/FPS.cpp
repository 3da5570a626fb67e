#include "FPS.h"

#include <string>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/platform/AppServices.h"

using namespace cc;

CC_REGISTER_COMPONENT(FPS, cc::Component) {
  t.Field("fpsText", &FPS::fpsText);
  t.Field("_Updates", &FPS::_Updates);
  t.Field("_UpdatesCols", &FPS::_UpdatesCols);
  t.Field("_TimeUpd", &FPS::_TimeUpd);
  t.Field("_FixUpdates", &FPS::_FixUpdates);
  t.Field("_FixUpdatesCols", &FPS::_FixUpdatesCols);
  t.Field("_FixTimeUpd", &FPS::_FixTimeUpd);
}

void FPS::Start() {
  AppServices::SetTargetFrameRate(kTargetFrameRate);
  AppServices::SetVSyncCount(0);
}

void FPS::Update() {
  // The frame that closes a window counts in it; the time beyond the second is dropped.
  _UpdatesCols += 1;
  _TimeUpd += Time::deltaTime;
  if (_TimeUpd > kWindow) {
    _Updates = _UpdatesCols;
    _UpdatesCols = 0;
    _TimeUpd = 0.0f;
  }
  if (ui::Text* text = fpsText.Get())
    text->text = "Updates: " + std::to_string(_Updates) + " | FixedUpdates: " + std::to_string(_FixUpdates);
}

void FPS::FixedUpdate() {
  _FixUpdatesCols += 1;
  _FixTimeUpd += Time::fixedDeltaTime;
  if (_FixTimeUpd > kWindow) {
    _FixUpdates = _FixUpdatesCols;
    _FixUpdatesCols = 0;
    _FixTimeUpd = 0.0f;
  }
}

/*
 * Runs two counters on the same scheme, one fed by rendered frames and one by physics steps. Each
 * adds up its own time and publishes its count when the window closes; Update alone polls the key
 * and writes both results to the text.
 */
#include "FPS.h"

#include <string>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"

using namespace cc;

CC_REGISTER_COMPONENT(FPS, cc::Component) {
  t.Field("fpsText", &FPS::fpsText);
  t.Field("_Updates", &FPS::_Updates);
  t.Field("_UpdatesCols", &FPS::_UpdatesCols);
  t.Field("_TimeUpd", &FPS::_TimeUpd);
  t.Field("_FixUpdates", &FPS::_FixUpdates);
  t.Field("_FixUpdatesCols", &FPS::_FixUpdatesCols);
  t.Field("_FixTimeUpd", &FPS::_FixTimeUpd);
  t.Property<bool>("Shown", [](const FPS&) { return FPS::Shown; }, [](FPS&, const bool& on) { FPS::Shown = on; });
}

namespace {
// Whether a key bound to the frame counter is held now.
bool CounterKeyDown() {
  // Goes through the binding table, so a key change there needs no change here. The action's
  // keyboard keys are checked, not its pad buttons.
  for (const KeyBinding& b : KeyBindings()) {
    if (b.action != kFrameCounterAction) continue;
    for (auto key : b.keys)
      if (Input::Instance().KeyHeld(int(key))) return true;
  }
  return false;
}
}  // namespace

void FPS::Start() {
  AppServices::SetTargetFrameRate(kTargetFrameRate);
  AppServices::SetVSyncCount(0);
}

void FPS::Update() {
  // The frame that closes a window counts in it; the time beyond the second is dropped.
  _UpdatesCols += 1;
  _TimeUpd += Time::deltaTime;
  // The comparison is strict: four frames of 0.25 s reach exactly 1.0 and leave the window open,
  // so the fifth closes it and 5 is published.
  if (_TimeUpd > kWindow) {
    _Updates = _UpdatesCols;
    _UpdatesCols = 0;
    _TimeUpd = 0.0f;
  }
  const bool keyDown = CounterKeyDown();
  // Reacts only to the change from released to held, so keeping the key down flips the display
  // once.
  if (keyDown && !mKeyWasDown) Shown = !Shown;
  mKeyWasDown = keyDown;
  if (ui::Text* text = fpsText.Get()) {
    text->text = "Updates: " + std::to_string(_Updates) + " | FixedUpdates: " + std::to_string(_FixUpdates);
    // Compared every frame, so a change of Shown made through the property takes effect as well.
    if (text->Enabled() != Shown) text->SetEnabled(Shown);
  }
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

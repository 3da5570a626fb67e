/*
 * Runs the settings panel: each button handler changes one value, keeps it in range, stores it and
 * refreshes its label. Sensitivity and volumes live in statics that outlast the panel, while
 * quality belongs to the RenderSystem and is read back from there. Start only shows the current
 * values, so LoadVolumes must have run before it for the stored volumes to appear.
 */
#include "Setup.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registration.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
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
  t.Field("_TextQuality", &Setup::_TextQuality);
  t.Field("_TextScale", &Setup::_TextScale);
  t.Handler("_Minus", &Setup::_Minus);
  t.Handler("_Plus", &Setup::_Plus);
  t.Handler("_QualityMinus", &Setup::_QualityMinus);
  t.Handler("_QualityPlus", &Setup::_QualityPlus);
  t.Handler("_ScaleMinus", &Setup::_ScaleMinus);
  t.Handler("_ScalePlus", &Setup::_ScalePlus);
  t.Field("_TextIntMusic", &Setup::_TextIntMusic);
  t.Field("_TextIntEffects", &Setup::_TextIntEffects);
  t.Handler("_MusicMinus", &Setup::_MusicMinus);
  t.Handler("_MusicPlus", &Setup::_MusicPlus);
  t.Handler("_EffectsMinus", &Setup::_EffectsMinus);
  t.Handler("_EffectsPlus", &Setup::_EffectsPlus);
  t.Handler("_Continue", &Setup::_Continue);
  t.Handler("_MainMenu", &Setup::_MainMenu);
}

namespace {
// Leaves the label's text as it is when the table is too short for the index, for instance when no
// language is loaded.
void SetLocalised(const Ref<ui::Text>& label, size_t index) {
  if (ui::Text* text = label.Get(); text && index < Perevod::_T.size()) text->text = Perevod::_T[index];
}
}  // namespace

// Steps of 0.1 are not exact in float, so the value drifts over many presses. Rounding hides this:
// 2.3000002 becomes 23 tenths, then 2.3, and is shown as "2.3".
std::string Setup::ShownValue(float sensitivity) {
  // nearbyint rounds halfway cases to even under the default rounding mode.
  const float tenths = std::nearbyint(sensitivity * 10.0f);
  const float shown = tenths / 10.0f;
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so 1.0
  // gives "1". It adds no terminator; result.ptr marks the end.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown);
  return std::string(buffer, result.ptr);
}

void Setup::Start() {
  SetLocalised(_TextSens, 9);
  if (ui::Text* text = _TextIntSens.Get()) text->text = ShownValue(FPSController::Sensitivity);
  if (ui::Text* text = _TextIntMusic.Get()) text->text = std::to_string(MusicVolume);
  if (ui::Text* text = _TextIntEffects.Get()) text->text = std::to_string(EffectsVolume);
  SetLocalised(_TextContinue, 10);
  SetLocalised(_TextMeinMenu, 11);
  ShowQuality();
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) GetTransform().SetParent(&canvas->GetTransform(), false);
}

void Setup::_Minus() {
  FPSController::Sensitivity -= kStep;
  // From 0.1 a further press would give 0, so the value is put back to kMin before it is stored.
  if (FPSController::Sensitivity <= kMin) FPSController::Sensitivity = kMin;
  _SaveData();
}

void Setup::_Plus() {
  FPSController::Sensitivity += kStep;
  if (FPSController::Sensitivity >= kMax) FPSController::Sensitivity = kMax;
  _SaveData();
}

// Stores the value as it is, not the rounded one on the label.
void Setup::_SaveData() {
  if (ui::Text* text = _TextIntSens.Get()) text->text = ShownValue(FPSController::Sensitivity);
  Prefs::Instance().SetFloat(Catalogue::SaveKeys::Sensitivity, FPSController::Sensitivity);
}

void Setup::ShowQuality() {
  const RenderQuality q = GetWorld().GetSystem<RenderSystem>().Quality();
  // Counts from 1 whatever the lowest level's own number is.
  if (ui::Text* text = _TextQuality.Get()) text->text = std::to_string(q.level - RenderQuality::kLowest + 1);
  if (ui::Text* text = _TextScale.Get()) text->text = std::to_string(q.scalePercent) + "%";
}

// Takes steps, not values: scaleStep is multiplied by kScaleStep. The labels are filled from the
// renderer afterwards, so at either end they show the limited value and not the one asked for.
void Setup::ChangeQuality(int levelStep, int scaleStep) {
  RenderSystem& renderer = GetWorld().GetSystem<RenderSystem>();
  RenderQuality q = renderer.Quality();
  q.level += levelStep;
  q.scalePercent += scaleStep * RenderQuality::kScaleStep;
  renderer.SetQuality(q);  // clamps and saves
  ShowQuality();
}

void Setup::_QualityMinus() { ChangeQuality(-1, 0); }
void Setup::_QualityPlus() { ChangeQuality(1, 0); }
void Setup::_ScaleMinus() { ChangeQuality(0, -1); }
void Setup::_ScalePlus() { ChangeQuality(0, 1); }
void Setup::_MusicMinus() {
  MusicVolume = std::max(MusicVolume - 1, 0);
  SaveVolumes();
}

void Setup::_MusicPlus() {
  MusicVolume = std::min(MusicVolume + 1, kMaxVolume);
  SaveVolumes();
}

void Setup::_EffectsMinus() {
  EffectsVolume = std::max(EffectsVolume - 1, 0);
  SaveVolumes();
}

void Setup::_EffectsPlus() {
  EffectsVolume = std::min(EffectsVolume + 1, kMaxVolume);
  SaveVolumes();
}

// Writes both volumes whichever one changed, then hands them to the audio system, so label, store
// and sound agree after each press.
void Setup::SaveVolumes() {
  if (ui::Text* text = _TextIntMusic.Get()) text->text = std::to_string(MusicVolume);
  if (ui::Text* text = _TextIntEffects.Get()) text->text = std::to_string(EffectsVolume);
  Prefs::Instance().SetInt(Catalogue::SaveKeys::MusicVolume, MusicVolume);
  Prefs::Instance().SetInt(Catalogue::SaveKeys::EffectsVolume, EffectsVolume);
  ApplyVolumes();
}

// A missing key reads as full volume. Static, so it can run without a panel.
void Setup::LoadVolumes() {
  auto read = [](std::string_view key) {
    // A stored value outside the range (a damaged store) goes to its nearest bound.
    return std::clamp(Prefs::Instance().GetInt(key, kMaxVolume), 0, kMaxVolume);
  };
  MusicVolume = read(Catalogue::SaveKeys::MusicVolume);
  EffectsVolume = read(Catalogue::SaveKeys::EffectsVolume);
  ApplyVolumes();
}

void Setup::ApplyVolumes() {
  // The audio groups take a fraction: volume 7 of 10 becomes 0.7. The casts avoid an integer
  // division, which would give 0 for everything below full.
  AudioSystem::SetGroupVolume(AudioGroup::Music, float(MusicVolume) / float(kMaxVolume));
  AudioSystem::SetGroupVolume(AudioGroup::Effects, float(EffectsVolume) / float(kMaxVolume));
}

void Setup::_Continue() {
  // Hides the panel at once, without relying on when the destruction takes effect.
  Object().SetActive(false);
  cc::Destroy(&Object());
}

void Setup::_MainMenu() { GetWorld().LoadScene(std::string(Catalogue::Scenes::Main)); }

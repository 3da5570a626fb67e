#pragma once
// The settings panel (template "UI/PanelSetup"): look sensitivity in steps of 0.1 between 0.1 and
// 10, music and effects volume in steps of 1 between 0 and 10, the render quality level (1..3) and
// render scale (50..100%), each shown with icons and numbers and saved at once; continue (close) or
// back to the main menu. The game runs on behind it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class Setup : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _TextSens;      // the sensitivity label
  cc::Ref<cc::ui::Text> _TextIntSens;   // the sensitivity value
  cc::Ref<cc::ui::Text> _TextContinue;  // label of the continue button
  cc::Ref<cc::ui::Text> _TextMeinMenu;  // label of the main-menu button
  cc::Ref<cc::ui::Text> _TextQuality;   // the quality level as a number, 1 (lowest) to 3
  cc::Ref<cc::ui::Text> _TextScale;     // the render scale in percent, "50%" to "100%"
  static constexpr int kMaxVolume = 10;  // full volume; saves without a volume play at it

  cc::Ref<cc::ui::Text> _TextIntMusic;    // the music volume, 0..10
  cc::Ref<cc::ui::Text> _TextIntEffects;  // the effects volume, 0..10

  inline static int MusicVolume = kMaxVolume;    // 0 silent .. 10 full
  inline static int EffectsVolume = kMaxVolume;  // 0 silent .. 10 full

  static constexpr float kStep = 0.1f;  // one press of minus or plus
  static constexpr float kMin = 0.1f;   // lowest sensitivity
  static constexpr float kMax = 10.0f;  // highest sensitivity

  /// Labels, the shown value, then moves under the UI root.
  void Start() override;
  void _Minus();
  void _Plus();
  /// One quality level down / up (stops at the ends).
  void _QualityMinus();
  void _QualityPlus();
  /// One render-scale step (25%) down / up, between 50% and 100%.
  void _ScaleMinus();
  void _ScalePlus();
  void _MusicMinus();
  void _MusicPlus();
  void _EffectsMinus();
  void _EffectsPlus();

  /// Reads both volumes from the store (10 when missing, clamped to 0..10) and applies them.
  static void LoadVolumes();
  /// Hands both volumes to the audio service.
  static void ApplyVolumes();
  /// Closes this panel.
  void _Continue();
  /// Leaves the map for the main menu.
  void _MainMenu();

  /// The value as shown: rounded to tenths (halfway to even) in the shortest decimal form without
  /// trailing zeros ("1", "0.5", "2.3", "10").
  static std::string ShownValue(float sensitivity);

 private:
  void _SaveData();
  void ShowQuality();
  void ChangeQuality(int levelStep, int scaleStep);
  void SaveVolumes();
};

#pragma once
// The settings panel (template "UI/PanelSetup"): look sensitivity in steps of 0.1 between 0.1 and
// 10, saved at once; continue (close) or back to the main menu. The game runs on behind it.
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

  static constexpr float kStep = 0.1f;  // one press of minus or plus
  static constexpr float kMin = 0.1f;   // lowest sensitivity
  static constexpr float kMax = 10.0f;  // highest sensitivity

  /// Labels, the shown value, then moves under the UI root.
  void Start() override;
  void _Minus();
  void _Plus();
  /// Closes this panel.
  void _Continue();
  /// Leaves the map for the main menu.
  void _MainMenu();

  /// The value as shown: rounded to tenths (halfway to even) in the shortest decimal form without
  /// trailing zeros ("1", "0.5", "2.3", "10").
  static std::string ShownValue(float sensitivity);

 private:
  void _SaveData();
};

#pragma once
// The win panel, placed and activated by the scene content: its body with the buttons (rate the
// game, back to the main menu) appears 5 seconds after the panel becomes active.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PanelWin : public cc::Component {
 public:
  cc::ObjectRef _PodPanel;   // the panel body with its buttons
  float _TimerLeft = 5.0f;   // seconds of game time until the body shows

  void Start() override;
  void Update() override;
  /// Opens the store page (setting "store-url") in the system browser; the panel stays.
  void _RateGame();
  /// Back to the main menu.
  void _GoHome();
};

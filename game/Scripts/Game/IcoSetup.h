#pragma once
// The HUD's settings icon: opens a settings panel (each press opens one more).
#include "engine/core/Component.h"

class IcoSetup : public cc::Component {
 public:
  /// Icon button: instantiates "UI/PanelSetup"; the panel places itself.
  void _CLick();
};

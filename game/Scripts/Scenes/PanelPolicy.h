#pragma once
// The privacy-policy consent panel of the start-up scene. Either answer leads to the main menu;
// nothing is kept, so the panel shows at every launch.
#include "engine/core/Component.h"

class PanelPolicy : public cc::Component {
 public:
  void _Yes();
  void _No();
  /// Opens the privacy-policy address (setting "privacy-url") in the system browser; the panel stays.
  void _OpenURL();
};

#pragma once
// The loading overlay: placed over the current screen while a scene changes or a fresh life
// begins; it removes itself after `_TimeLeft` seconds of real time (or goes with its scene).
#include "engine/core/Component.h"

class LoadingAD : public cc::Component {
 public:
  float _TimeLeft = 7.0f;  // seconds of real (unscaled) time until the overlay removes itself

  void Update() override;

  /// Instantiates "UI/LoadingAD" and places it under `uiRoot` keeping its local layout (at the
  /// scene root when `uiRoot` is null). Returns the overlay, null when the template is missing.
  static cc::SceneObject* Show(cc::SceneObject* uiRoot);
};

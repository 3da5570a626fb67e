#pragma once
// The death panel (template "UI/PanelDead"), opened by the death camera: plays the death sound,
// takes one more life point, shows what is left and offers a restart of the map.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class PanelDead : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _Ostalos;   // label before the life points
  cc::Ref<cc::ui::Text> _IntLifes;  // the life points left
  cc::Ref<cc::ui::Text> _TryAgain;  // label of the restart button

  void Start() override;
  /// Restart button: reloads the running scene by its build index.
  void _TryAgainClick();
};

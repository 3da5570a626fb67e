#pragma once
// The HUD's life points: the number in ObjectsGL::_Lifes, refreshed every frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class Heart : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _TextHeart;  // shows the life points

  void Update() override;
};

#pragma once
// A message popup (templates "UI/Message" and "UI/MessagePhone"): shows the text that
// ObjectsGL::_MessageText holds when it starts, then removes itself after `_TimeLeft` seconds.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class Message : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _Text;  // where the message is shown
  float _TimeLeft = 5.0f;       // seconds of game time until the popup removes itself

  /// Moves under the UI root and captures the message text.
  void Start() override;
  void Update() override;
  /// Close button: the popup goes at once.
  void _Close();

 private:
  static constexpr float kGap = 24.0f;  // canvas units between popups shown at once
  bool mShown = false;                  // started and placed on the HUD
};

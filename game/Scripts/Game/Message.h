#pragma once
// A message popup (templates "UI/Message" and "UI/MessagePhone"): shows the text that
// ObjectsGL::_MessageText holds when it starts, then removes itself after `_TimeLeft` seconds. A
// popup whose text is already shown by one of its kind goes at once and gives that one its time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class Message : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _Text;  // where the message is shown
  float _TimeLeft = 5.0f;       // seconds of game time until the popup removes itself

  /// Moves under the UI root and captures the message text, below the popups already shown; or,
  /// when one of the same kind shows the same text, leaves that one up for its own time instead.
  void Start() override;
  void Update() override;
  /// Close button: the popup goes at once.
  void _Close();

 private:
  static constexpr float kGap = 24.0f;  // canvas units between popups shown at once
  bool mShown = false;                  // started and placed on the HUD
};

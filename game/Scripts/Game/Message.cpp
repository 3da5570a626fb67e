#include "Message.h"

#include <algorithm>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Message, cc::Component) {
  t.Field("_Text", &Message::_Text);
  t.Field("_TimeLeft", &Message::_TimeLeft);
  t.Handler("_Close", &Message::_Close);
}

void Message::Start() {
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) GetTransform().SetParent(&canvas->GetTransform(), false);
  int shown = 0;
  for (Message* other : GetWorld().FindObjectsOfType<Message>()) {
    if (other == this || !other->mShown || !other->Object().ActiveInHierarchy() || other->Object().IsDestroyPending())
      continue;
    // The same words of the same kind are up already (the phone tapped while its briefing shows, a
    // refused throw pressed again): that popup stays longer rather than a copy stacking below it.
    const ui::Text* text = other->_Text.Get();
    if (other->Object().Name() == Object().Name() && text && text->text == ObjectsGL::_MessageText) {
      other->_TimeLeft = std::max(other->_TimeLeft, _TimeLeft);
      _Close();
      return;
    }
    ++shown;
  }
  // A popup that arrives while others are still up goes below them instead of over their text.
  if (auto* rect = GetComponent<ui::RectTransform>())
    rect->anchoredPosition.y -= float(shown) * (rect->sizeDelta.y + kGap);
  mShown = true;
  // The text is taken now: later changes of _MessageText belong to later popups.
  if (ui::Text* text = _Text.Get()) text->text = ObjectsGL::_MessageText;
}

void Message::Update() {
  _TimeLeft -= Time::deltaTime;
  if (_TimeLeft <= 0.0f) _Close();
}

void Message::_Close() {
  Object().SetActive(false);
  cc::Destroy(&Object());
}

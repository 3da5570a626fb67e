#include "Message.h"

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
  // A popup that arrives while others are still up goes below them instead of over their text.
  if (auto* rect = GetComponent<ui::RectTransform>()) {
    int shown = 0;
    for (Message* other : GetWorld().FindObjectsOfType<Message>())
      if (other != this && other->mShown && other->Object().ActiveInHierarchy() && !other->Object().IsDestroyPending()) ++shown;
    rect->anchoredPosition.y -= float(shown) * (rect->sizeDelta.y + kGap);
  }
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

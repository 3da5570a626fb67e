/*
 * Runs the life of a money pick-up: each frame measures how far away the player is and removes the
 * object at 60 m or more, while a press and release accepted by the tap rule collect it.
 */
#include "MoneyObject.h"

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Money.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(MoneyObject, cc::Component) {
  t.Field("Cols", &MoneyObject::Cols);
  // The empty setter makes this value read-only for tools: a write is ignored. The distance below
  // works the same way.
  t.Property<float>("clickTime", [](const MoneyObject& m) { return m.ClickTime(); }, [](MoneyObject&, const float&) {});
  t.Property<float>("_DistanceToPlayer", [](const MoneyObject& m) { return m.DistanceToPlayer(); },
                    [](MoneyObject&, const float&) {});
  t.Handler("_Click", &MoneyObject::_Click);
}

void MoneyObject::Update() {
  const SceneObject* player = ObjectsGL::_Player.Get();
  // Without a player the last distance stands and the pick-up stays where it is.
  if (!player) return;
  _DistanceToPlayer = Distance(GetTransform().Position(), player->GetTransform().Position());
  if (_DistanceToPlayer >= kLostDistance) {
    Object().SetActive(false);
    Destroy(&Object());
  }
}

void MoneyObject::OnPointerDown(const PointerEvent&) { mTap.Press(GetTransform().Position(), clickTime); }

void MoneyObject::OnPointerUp(const PointerEvent&) {
  if (mTap.Release(GetTransform().Position(), clickTime)) _Click();
}

void MoneyObject::_Click() {
  // Collected already (a second finger, or a second call in the same frame): the money is counted once.
  if (Object().IsDestroyPending()) return;
  Money::Earn(Cols);
  // Destruction is only pending after the call below, so the object is switched off here to
  // disappear at once.
  Object().SetActive(false);
  Destroy(&Object());
  Instantiate(std::string(Catalogue::Templates::SoundBag));
}

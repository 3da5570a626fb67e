/*
 * Sells one catalogue item per accepted tap, paid from the shared ObjectsGL::_Money. A press and
 * its release both go to mTap, and a release it accepts runs _Click, which is also registered as a
 * handler and so can run without a tap. _Click checks the frame, the money, then the spawn point
 * and template, and takes money only after all of them pass.
 */
#include "ShopItem.h"

#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/Message.h"
#include "Scripts/Game/Money.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"

using namespace cc;

CC_REGISTER_COMPONENT(ShopItem, cc::Component) {
  t.Field("_Price", &ShopItem::_Price);
  t.Field("_PriceLabel", &ShopItem::_PriceLabel);
  t.Field("_NamePrefab", &ShopItem::_NamePrefab);
  t.Field("_PointSpawnItem", &ShopItem::_PointSpawnItem);
  // Exposed for reading: the setter is empty, so a written value is dropped.
  t.Property<float>("clickTime", [](const ShopItem& s) { return s.ClickTime(); }, [](ShopItem&, const float&) {});
  t.Handler("_Click", &ShopItem::_Click);
}

namespace {
constexpr size_t kNotEnoughMoneyText = 2;
}

void ShopItem::Start() {
  if (WorldLabel* label = _PriceLabel.Get()) label->text = std::to_string(_Price);
}

void ShopItem::OnPointerDown(const PointerEvent&) { mTap.Press(GetTransform().Position(), clickTime); }

void ShopItem::OnPointerUp(const PointerEvent&) {
  if (mTap.Release(GetTransform().Position(), clickTime)) _Click();
}

void ShopItem::_Click() {
  // mSoldFrame is set by a completed sale alone, so a refused attempt does not block another one
  // in the same frame.
  if (mSoldFrame == Time::frameCount) return;
  // Having exactly the price is enough: 5 money buys an item priced 5, while 4 brings up the
  // message.
  if (ObjectsGL::_Money < _Price) {
    if (kNotEnoughMoneyText < Perevod::_T.size()) ObjectsGL::_MessageText = Perevod::_T[kNotEnoughMoneyText];
    Instantiate(std::string(Catalogue::Templates::UIMessage));
    return;
  }
  // Nothing to hand out (no such item, or nowhere to put it): the money stays where it is.
  const std::string item = Catalogue::Templates::Item(_NamePrefab);
  const SceneObject* point = _PointSpawnItem.Get();
  if (!point || !Content::TemplateExists(item)) return;
  mSoldFrame = Time::frameCount;
  ObjectsGL::_Money = Money::Subtract(ObjectsGL::_Money, _Price);
  if (Money* label = ObjectsGL::_MoneyScript.Get()) label->UpdateMoney();
  Instantiate(item, point->GetTransform().Position());
  Instantiate(std::string(Catalogue::Templates::SoundCoins));
  Instantiate(std::string(Catalogue::Templates::SoundPickup));
  // The purchase answers an earlier "not enough money": that popup goes.
  if (kNotEnoughMoneyText < Perevod::_T.size()) {
    for (Message* popup : GetWorld().FindObjectsOfType<Message>()) {
      const ui::Text* text = popup->_Text.Get();
      // Matching on the text leaves popups with other messages open, and one already being
      // destroyed is not closed twice.
      if (text && text->text == Perevod::_T[kNotEnoughMoneyText] && !popup->Object().IsDestroyPending()) popup->_Close();
    }
  }
}

#pragma once
// An item offered on a shop counter: tapped from close by (the tap rule) it sells one item for
// `_Price`, placed at `_PointSpawnItem` for the player to pick up; without enough money a message
// says so. The price label shows the price from the start.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/WorldLabel.h"
#include "Scripts/Game/TapRule.h"

class ShopItem : public cc::Component {
 public:
  int _Price = 1;                       // price in money
  cc::Ref<cc::WorldLabel> _PriceLabel;  // 3D label on the counter showing the price
  std::string _NamePrefab;              // item template "Objects/Items/" + this name
  cc::ObjectRef _PointSpawnItem;        // where the bought item is placed

 private:
  float clickTime = 0.0f;               // time since start of the last accepted press

 public:
  /// Buys one item, or shows the not-enough-money message.
  virtual void _Click();

  void Start() override;
  void OnPointerDown(const cc::PointerEvent& event) override;
  void OnPointerUp(const cc::PointerEvent& event) override;

  float ClickTime() const { return clickTime; }

 private:
  TapRule mTap;
  int64_t mSoldFrame = -1;  // frame of the last sale: one sale per frame however many taps land
};

#pragma once
// A world item: a weapon or food lying in the city. Tapped from close by (press and release within
// 0.3 s, both within 3 m of the player), it goes into the backpack, which is saved at once.
#include <string>

#include "engine/core/Component.h"
#include "Scripts/Game/TapRule.h"

class Items : public cc::Component {
 public:
  int _ID = 0;            // catalogue item ID of this item
  std::string _IcoItem;   // icon sprite shown in the backpack window
  int Cols = 1;           // units one pick-up adds to the backpack

  /// Picks the item up: into the backpack (and the catalogue count that the hand works with),
  /// saved at once, and the item leaves the world.
  virtual void _Click();

  void OnPointerDown(const cc::PointerEvent& event) override;
  void OnPointerUp(const cc::PointerEvent& event) override;

  /// Time since start of the last press that the tap rule accepted (0 before the first).
  float ClickTime() const { return clickTime; }

  /// Adds `units` to a count without passing below 0 or above the largest count.
  static int AddCount(int count, long long units);

 private:
  float clickTime = 0.0f;  // time since start of the last accepted press
  TapRule mTap;
};

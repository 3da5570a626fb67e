#pragma once
// The HUD money label: shows the player's money and saves it. Every change of the money goes
// through UpdateMoney (via ObjectsGL::_MoneyScript), so the label and the store never lag.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class Money : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _Text;  // shows the amount

  /// The label shows the decimal digits of ObjectsGL::_Money, which is written under "_Money".
  void UpdateMoney();
  /// Registers itself as ObjectsGL::_MoneyScript and shows the amount.
  void Start() override;

  /// Adds `amount` to ObjectsGL::_Money (held at the int limits) and updates the label and the
  /// store through the registered label. Every gain of money goes through here.
  static void Earn(int amount);
  /// `money + amount`, held at the limits of an int instead of wrapping round.
  static int Add(int money, int amount);
  /// `money - price`, held at the int limits and never below 0.
  static int Subtract(int money, int price);
};

/*
 * Ties the shared total to its label and its stored value. Start registers this label, and Earn
 * changes the total first and then has the registered label redraw and save it.
 */
#include "Money.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Registration.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Money, cc::Component) {
  t.Field("_Text", &Money::_Text);
  t.Handler("UpdateMoney", &Money::UpdateMoney);
}

namespace {
// Callers compute in 64 bits and the result is clamped before narrowing, so 2147483647 + 1 stays
// at 2147483647.
int Held(int64_t v, int64_t lowest) {
  return int(std::clamp<int64_t>(v, lowest, std::numeric_limits<int>::max()));
}
}  // namespace

int Money::Add(int money, int amount) { return Held(int64_t(money) + amount, std::numeric_limits<int>::min()); }

int Money::Subtract(int money, int price) { return Held(int64_t(money) - price, 0); }

void Money::Earn(int amount) {
  ObjectsGL::_Money = Add(ObjectsGL::_Money, amount);
  if (Money* label = ObjectsGL::_MoneyScript.Get()) label->UpdateMoney();
}

void Money::Start() {
  ObjectsGL::_MoneyScript = this;
  UpdateMoney();
}

void Money::UpdateMoney() {
  if (ui::Text* text = _Text.Get()) text->text = std::to_string(ObjectsGL::_Money);
  Prefs::Instance().SetInt(Catalogue::SaveKeys::Money, ObjectsGL::_Money);
}

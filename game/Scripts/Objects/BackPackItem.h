#pragma once
// One row of the backpack window. Choosing a gun or a grenade puts it into the player's hand with
// its fire button; choosing food eats one unit (10 life points, up to 150).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "Scripts/Objects/CatalogueRef.h"

class BackPack;
namespace cc::ui {
class Image;
class Text;
}  // namespace cc::ui

class BackPackItem : public cc::Component {
 public:
  cc::Ref<cc::ui::Image> _Ico;    // shows the item's icon
  cc::Ref<cc::ui::Text> _Cols;    // shows the count
  CatalogueRef _ItemsClass;       // the catalogue entry of the row's item (not the backpack entry)
  cc::Ref<BackPack> _BackPack;    // the window the row belongs to

  /// The row's button.
  void _Click();

  /// Life points after eating one unit at `lifes`: 10 more, capped at 150, never fewer than before.
  static int LifesAfterEating(int lifes);

 private:
  void TakeIntoHand(const ItemsClass& entry);
  void Eat(ItemsClass& entry);
  void CloseWindow();
};

#pragma once
// One item record: an entry of the item catalogue, or an entry of the backpack. A backpack entry
// only sets ID and Cols; its details always come from the catalogue entry with the same ID.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Registration.h"

class ItemsClass {
 public:
  int ID = 0;                   // catalogue item ID
  std::string Prefab;           // template name under "Objects/Items/"; empty in backpack entries
  std::string Name;             // display name; empty in backpack entries
  int Cols = 0;                 // count
  std::string Type;             // "Gun", "Grenade" or "Food"; empty in backpack entries
  cc::Vec3 PositionHand{0.0f};  // local position when held, metres, relative to the hand anchor
  cc::Vec3 RotationHand{0.0f};  // local Euler angles when held, degrees, relative to the hand anchor

  static void Reflect(cc::RecordBuilder<ItemsClass>& r) {
    r.Field("ID", &ItemsClass::ID)
        .Field("Prefab", &ItemsClass::Prefab)
        .Field("Name", &ItemsClass::Name)
        .Field("Cols", &ItemsClass::Cols)
        .Field("Type", &ItemsClass::Type)
        .Field("PositionHand", &ItemsClass::PositionHand)
        .Field("RotationHand", &ItemsClass::RotationHand);
  }
};

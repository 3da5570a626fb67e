#pragma once
// A non-owning reference to one entry of the item catalogue (ObjectsGL::_ItemsLibrary), kept as the
// entry's place in the list: it stays valid when the catalogue grows, and reads as absent when that
// place no longer exists. Rows of the backpack window and the fire button hold one, so the count of
// the catalogue entry travels with the item from the window to the hand.
#include <cstddef>

#include "engine/core/Registration.h"
#include "Scripts/ObjectsGL.h"

class CatalogueRef {
 public:
  CatalogueRef() = default;
  /// The first catalogue entry with that item ID; absent when the catalogue has none.
  static CatalogueRef ForID(int id) {
    for (size_t i = 0; i < ObjectsGL::_ItemsLibrary.size(); ++i) {
      if (ObjectsGL::_ItemsLibrary[i].ID == id) return CatalogueRef(i);
    }
    return {};
  }
  /// The entry, or null when absent. Valid until the catalogue changes.
  ItemsClass* Get() const { return mIndex < ObjectsGL::_ItemsLibrary.size() ? &ObjectsGL::_ItemsLibrary[mIndex] : nullptr; }
  ItemsClass* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  explicit CatalogueRef(size_t index) : mIndex(index) {}
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t mIndex = kNone;
};

/// Tools read the referenced record (null when absent) and set a reference by item ID.
template <>
struct cc::ValueTraits<CatalogueRef> {
  static ValueType Make();
};

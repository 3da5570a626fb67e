/*
 * Lets reflection write a catalogue reference out as the whole record it points at, while reading
 * one back takes only an item ID.
 */
#include "CatalogueRef.h"

#include "engine/core/Reflection.h"

using namespace cc;

ValueType cc::ValueTraits<CatalogueRef>::Make() {
  ValueType v{.kind = ValueType::Kind::Custom};
  v.toJson = [](const void* p) {
    const ItemsClass* e = static_cast<const CatalogueRef*>(p)->Get();
    return e ? FieldCodec<ItemsClass>::ToJson(*e) : Json(nullptr);
  };
  v.fromJson = [](const Json& j, void* p, ReadContext& ctx) {
    CatalogueRef& r = *static_cast<CatalogueRef*>(p);
    if (j.is_null()) {
      r = {};
      return true;
    }
    int id = 0;
    // A value that is not a number fails before the reference is touched, so the old one stays.
    if (!FieldCodec<int>::FromJson(j, id, ctx)) return false;
    // An ID the catalogue lacks still counts as a successful read and leaves the reference absent.
    r = CatalogueRef::ForID(id);
    return true;
  };
  return v;
}

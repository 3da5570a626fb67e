/*
 * Fills the registry's mission and item lists and exposes its values to tools by name. The set-up
 * call copies two constant tables into the public lists, which the lookups then search by ID.
 * Plain values are registered through the macro, whereas component references get entries built by
 * hand that report an object id and refuse writes.
 */
#include "ObjectsGL.h"

#include <array>

#include "engine/core/Reflection.h"

using namespace cc;

namespace {

// The text numbers have gaps because they index the whole table of translated texts: stage 2 takes
// entry 3, the message about buying grenades.
struct TaskRow {
  int stage;
  int text;
};
// Stage and the localised text of its phone message.
constexpr std::array<TaskRow, 6> kTasks{{{0, 0}, {1, 1}, {2, 3}, {3, 17}, {4, 18}, {5, 19}}};

// The ID is the key for lookups, which stop at the first match, so a new row needs an ID of its
// own.
struct ItemRow {
  int id;
  const char* prefab;
  const char* name;
  const char* type;
  Vec3 positionHand;
  Vec3 rotationHand;
};
const std::array<ItemRow, 5>& ItemRows() {
  static const std::array<ItemRow, 5> rows{{
      {0, "AK12", "AK12 Assaults", "Gun", {0.14f, -0.135f, 0.226f}, {0.0f, 180.0f, 0.0f}},
      {1, "F1", "F1 Grenade", "Grenade", {0.209f, -0.206f, 0.374f}, {0.0f, 0.0f, 0.0f}},
      {2, "MP5", "MP5 Assaults", "Gun", {0.14f, -0.135f, 0.226f}, {0.0f, 180.0f, 0.0f}},
      {3, "Bananas", "Bananas Food", "Food", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {4, "Hamburger", "Hamburger Food", "Food", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  }};
  return rows;
}

// Component references are exposed read-only, as the object id of their component (null when
// absent); they are filled by the components themselves when they start.
template <class T>
bool RegisterComponentRef(const char* name, Ref<T>* ref) {
  // The reader keeps the pointer and follows it on each read, so the reference has to outlive the
  // registry entry; the static members passed below do.
  TypeRegistry::Instance().AddGlobal(
      {name,
       [ref] { return ref->Get() != nullptr ? Json(ref->Id().Packed()) : Json(nullptr); },
       [](const Json&, ReadContext& ctx) {
         ctx.Error("filled by its component when it starts; it cannot be set");
         return false;
       }});
  return true;
}

// The chain relies on every call returning true, since a false would leave the references after it
// unregistered.
[[maybe_unused]] const bool gComponentRefs =
    RegisterComponentRef("ObjectsGL._FPSController", &ObjectsGL::_FPSController) &&
    RegisterComponentRef("ObjectsGL._HandPlayer", &ObjectsGL::_HandPlayer) &&
    RegisterComponentRef("ObjectsGL._MoneyScript", &ObjectsGL::_MoneyScript) &&
    RegisterComponentRef("ObjectsGL._SpawnCarsController", &ObjectsGL::_SpawnCarsController) &&
    RegisterComponentRef("ObjectsGL._CanvasCarControll", &ObjectsGL::_CanvasCarControll) &&
    RegisterComponentRef("ObjectsGL._PhoneIco", &ObjectsGL::_PhoneIco);

}  // namespace

CC_REGISTER_GLOBAL(ObjectsGL, _MessageText);
CC_REGISTER_GLOBAL(ObjectsGL, _Lifes);
CC_REGISTER_GLOBAL(ObjectsGL, _PlayerHide);
CC_REGISTER_GLOBAL(ObjectsGL, _PlayerDead);
CC_REGISTER_GLOBAL(ObjectsGL, _Player);
CC_REGISTER_GLOBAL(ObjectsGL, _TaskID);
CC_REGISTER_GLOBAL(ObjectsGL, _ArrowToTask);
CC_REGISTER_GLOBAL(ObjectsGL, _TaskUpdate);
CC_REGISTER_GLOBAL(ObjectsGL, _Canvas);
CC_REGISTER_GLOBAL(ObjectsGL, _Internet);
CC_REGISTER_GLOBAL(ObjectsGL, _Tasks);
CC_REGISTER_GLOBAL(ObjectsGL, _ItemsLibrary);
CC_REGISTER_GLOBAL(ObjectsGL, _BackPack);
CC_REGISTER_GLOBAL(ObjectsGL, _Money);

void ObjectsGL::SetUp() {
  for (const TaskRow& row : kTasks) {
    TasksClass t;
    t.ID = row.stage;
    t.ID_translate = row.text;
    _Tasks.push_back(t);
  }
  for (const ItemRow& row : ItemRows()) {
    // The count is not set from the table, so a new entry starts with the default that ItemsClass
    // gives it.
    ItemsClass item;
    item.ID = row.id;
    item.Prefab = row.prefab;
    item.Name = row.name;
    item.Type = row.type;
    item.PositionHand = row.positionHand;
    item.RotationHand = row.rotationHand;
    _ItemsLibrary.push_back(item);
  }
}

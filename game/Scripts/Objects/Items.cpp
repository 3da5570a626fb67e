#include "Scripts/Objects/Items.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/Game/PickupFly.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Items, cc::Component) {
  t.Field("_ID", &Items::_ID);
  t.Field("_IcoItem", &Items::_IcoItem);
  t.Field("Cols", &Items::Cols);
  t.Property<float>("clickTime", [](const Items& i) { return i.ClickTime(); }, [](Items&, const float&) {});
  t.Handler("_Click", &Items::_Click);
}

int Items::AddCount(int count, long long units) {
  return int(std::clamp<long long>((long long)count + units, 0, INT_MAX));
}

void Items::OnPointerDown(const PointerEvent&) { mTap.Press(GetTransform().Position(), clickTime); }

void Items::OnPointerUp(const PointerEvent&) {
  if (mTap.Release(GetTransform().Position(), clickTime)) _Click();
}

void Items::_Click() {
  // Picked up once, even when tapped twice before the end of the frame.
  if (Object().IsDestroyPending() || !ObjectsGL::_BackPack) return;
  std::vector<ItemsClass>& backPack = *ObjectsGL::_BackPack;
  ItemsClass* entry = ObjectsGL::FindByID(backPack, _ID);
  if (entry) {
    entry->Cols = AddCount(entry->Cols, Cols);
  } else {
    ItemsClass added;
    added.ID = _ID;
    added.Cols = AddCount(0, Cols);
    backPack.push_back(added);
    entry = &backPack.back();
  }
  // The catalogue entry is the count the hand throws or eats from and writes back: it follows the
  // backpack, so a grenade picked up while one is held is not lost by the next throw.
  if (ItemsClass* known = ObjectsGL::FindItem(_ID)) known->Cols = entry->Cols;
  Object().SetActive(false);
  cc::Destroy(&Object());
  BackPackStore::_SaveBackPack();
  Instantiate(std::string(Catalogue::Templates::SoundPickup));
  if (const ItemsClass* known = ObjectsGL::FindItem(_ID)) PickupFly::Launch(known->Prefab);
}

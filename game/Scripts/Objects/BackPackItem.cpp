/*
 * Acts on a click on a backpack row according to the item's type. Guns and grenades replace
 * whatever the player holds, together with the shoot button; food raises _Lifes and lowers the
 * count in both the catalogue entry and the carried one. Both paths finish by closing the window
 * through _BackPack, and a type other than these three does nothing.
 */
#include "Scripts/Objects/BackPackItem.h"

#include <algorithm>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/Game/ShootIco.h"
#include "Scripts/Objects/BackPack.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(BackPackItem, cc::Component) {
  t.Field("_Ico", &BackPackItem::_Ico);
  t.Field("_Cols", &BackPackItem::_Cols);
  t.Field("_ItemsClass", &BackPackItem::_ItemsClass);
  t.Field("_BackPack", &BackPackItem::_BackPack);
  t.Handler("_Click", &BackPackItem::_Click);
}

namespace {

constexpr int kLifesPerBite = 10;
constexpr int kMaxLifes = 150;

void RemoveNow(SceneObject* o) {
  if (!o) return;
  o->SetActive(false);
  Destroy(o);
}

// The held copy can be neither tapped, nor collided with, nor hit by a shot.
void MakeHeldCopy(SceneObject& o) {
  for (Items* item : o.GetComponents<Items>()) Destroy(item);
  for (Collider* c : o.GetComponentsInChildren<Collider>(true)) {
    // Disabled first, because a destroyed component may remain until the end of the frame and
    // could still collide.
    c->SetEnabled(false);
    Destroy(c);
  }
  // The layer is set object by object, so an explicit stack visits the whole subtree, however
  // deep.
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* s = stack.back();
    stack.pop_back();
    s->SetLayer(Layers::IgnoreRaycast);
    for (Transform* child : s->GetTransform().Children()) stack.push_back(&child->Object());
  }
}

}  // namespace

int BackPackItem::LifesAfterEating(int lifes) {
  // Values already at or above the cap are kept, never lowered: 100 becomes 110, 145 becomes 150,
  // and 160 stays 160.
  if (lifes >= kMaxLifes) return lifes;
  return std::min(lifes + kLifesPerBite, kMaxLifes);
}

void BackPackItem::_Click() {
  ItemsClass* entry = _ItemsClass.Get();
  if (!entry) return;
  if (entry->Type == "Gun" || entry->Type == "Grenade") TakeIntoHand(*entry);
  if (entry->Type == "Food") Eat(*entry);
}

void BackPackItem::TakeIntoHand(const ItemsClass& entry) {
  FPSController* fps = ObjectsGL::_FPSController.Get();
  if (!fps) return;
  RemoveNow(fps->_ItemInHand.Get());
  RemoveNow(fps->_IcoShoot.Get());
  // Both references are cleared up front, so if a template below cannot be made the player holds
  // nothing rather than an object on its way out.
  fps->_ItemInHand.Reset();
  fps->_IcoShoot.Reset();

  if (SceneObject* held = Instantiate(Catalogue::Templates::Item(entry.Prefab))) {
    fps->_ItemInHand = held;
    if (Camera* camera = fps->_cameraR.Get()) held->GetTransform().SetParent(&camera->GetTransform(), false);
    // The catalogue pose is relative to the camera, so it is applied after parenting.
    held->GetTransform().SetLocalPosition(entry.PositionHand);
    held->GetTransform().SetLocalEulerAngles(entry.RotationHand);
    MakeHeldCopy(*held);
  }
  if (SceneObject* button = Instantiate(std::string(Catalogue::Templates::ShootIco))) {
    fps->_IcoShoot = button;
    // The button gets the reference to the catalogue entry, not a copy, so it sees later changes
    // to that entry.
    if (ShootIco* shoot = button->GetComponent<ShootIco>()) shoot->_ItemsClass = _ItemsClass;
  }
  CloseWindow();
  Instantiate(std::string(Catalogue::Templates::SoundBag));
}

void BackPackItem::Eat(ItemsClass& entry) {
  // With none left, nothing is eaten and the window stays open.
  if (entry.Cols <= 0) return;
  entry.Cols -= 1;
  ObjectsGL::_Lifes = LifesAfterEating(ObjectsGL::_Lifes);
  if (ObjectsGL::_BackPack) {
    // The catalogue entry holds the count that was just lowered; the carried entry must match it
    // before _SaveBackPack is called below.
    if (ItemsClass* carried = ObjectsGL::FindByID(*ObjectsGL::_BackPack, entry.ID)) carried->Cols = entry.Cols;
  }
  Instantiate(std::string(Catalogue::Templates::SoundEating));
  BackPackStore::_SaveBackPack();
  // Rows are not refreshed while the window is open, so closing it keeps the old count from
  // staying on screen.
  CloseWindow();
}

void BackPackItem::CloseWindow() {
  if (BackPack* window = _BackPack.Get()) window->_Close();
}

/*
 * Turns a press of the fire button into a gun shot or a grenade throw, chosen by the Type of the
 * catalogue entry. _Shoot applies the time gate and raises the shooting flag, then hands over to
 * Fire or Throw. Both aim from the player camera reached through ObjectsGL and do nothing further
 * without one. Fire keeps its ray result in hit for LastHit, while Throw writes the new count to
 * the entry and the backpack before saving.
 */
#include "Scripts/Game/ShootIco.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/Game/Damage.h"
#include "Scripts/Game/MuzzleFlash.h"
#include "Scripts/Game/Reticle.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/DestroyObjects.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"

using namespace cc;

CC_REGISTER_COMPONENT(ShootIco, cc::Component) {
  t.Field("_ItemsClass", &ShootIco::_ItemsClass);
  // The setter is empty, so writing this property leaves the press time and the gate unchanged.
  t.Property<float>("_TimeLeft", [](const ShootIco& s) { return s.LastPressTime(); }, [](ShootIco&, const float&) {});
  t.Handler("_Shoot", &ShootIco::_Shoot);
}

namespace {
constexpr size_t kTextItemIsOver = 6;  // "The item is over"
}  // namespace

// Moves the button under the player's control canvas; without a controller or canvas it keeps its
// present parent.
void ShootIco::Start() {
  FPSController* fps = ObjectsGL::_FPSController.Get();
  if (SceneObject* controls = fps ? fps->_CanvasControll.Get() : nullptr) {
    GetTransform().SetParent(&controls->GetTransform(), false);
  }
}

void ShootIco::_Shoot() {
  // On the exact clock, with a tolerance far below a frame: presses 0.3 s apart by the frames'
  // own times are accepted, which float times (0.8 -> 1.1 gives 0.2999999) would refuse.
  if (Time::timeExact - mLastPressExact < double(kGate) - kGateTolerance) return;
  // The press counts from here on, so one with no entry, or with no grenades left, still raises
  // the flag and starts a new 0.3 s wait.
  mLastPressExact = Time::timeExact;
  _TimeLeft = Time::time;
  if (FPSController* fps = ObjectsGL::_FPSController.Get()) fps->_StateShooting = true;
  ItemsClass* entry = _ItemsClass.Get();
  if (!entry) return;
  if (entry->Type == "Gun") Fire();
  else if (entry->Type == "Grenade") Throw(*entry);
}

void ShootIco::Fire() {
  FPSController* fps = ObjectsGL::_FPSController.Get();
  Camera* camera = fps ? fps->_cameraR.Get() : nullptr;
  if (!camera) return;
  const Vec3 origin = camera->GetTransform().Position();
  const Vec3 direction = Normalized(camera->GetTransform().Forward());
  // Sound and flash come before the ray, so a shot that hits nothing still has both.
  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    Instantiate(std::string(Catalogue::Templates::SoundShoot), player->GetTransform().Position(), IdentityQuat());
  }
  if (SceneObject* held = fps->_ItemInHand.Get()) {
    if (MuzzleFlash* flash = held->GetComponentInChildren<MuzzleFlash>(true)) flash->Flash();
  }
  // Clears the previous shot's result, so pointers from an earlier frame do not linger in it.
  hit = RaycastHit{};
  if (!Physics::Raycast(origin, direction, kRange, hit)) return;
  // Off the surface on the shooter's side by about the puff's radius, so the wall does not cut it.
  Instantiate(std::string(Catalogue::Templates::FXshoot), hit.point + hit.normal * 0.3f, IdentityQuat());
  SceneObject* target = hit.Object();
  if (!target) return;
  // Damage goes by tag, but the hit marker below goes by component, so a person or car needs both
  // its tag and its component to get both effects.
  if (target->CompareTag(Catalogue::Tags::Bots)) Damage::ShootPeople(*target, kPeopleDamage);
  if (target->CompareTag(Catalogue::Tags::Car)) Damage::HitCar(*target, kCarDamage);
  if (target->GetComponent<People>() || target->GetComponent<Car>() || target->GetComponent<DestroyObjects>()) Reticle::NoteHit();
}

void ShootIco::Throw(ItemsClass& entry) {
  // An empty stack ends here with a message, before anything is thrown or saved. The size check
  // gives an empty text when the table has no such entry.
  if (entry.Cols <= 0) {
    ObjectsGL::_MessageText = kTextItemIsOver < Perevod::_T.size() ? Perevod::_T[kTextItemIsOver] : std::string();
    Instantiate(std::string(Catalogue::Templates::UIMessage));
    return;
  }
  FPSController* fps = ObjectsGL::_FPSController.Get();
  Camera* camera = fps ? fps->_cameraR.Get() : nullptr;
  if (!camera) return;
  const Vec3 forward = camera->GetTransform().Forward();
  SceneObject* grenade =
      Instantiate(std::string(Catalogue::Templates::GrenadeDrop), camera->GetTransform().Position(), IdentityQuat());
  if (grenade) {
    if (Rigidbody* body = grenade->GetComponent<Rigidbody>()) {
      // Set before the force is applied, because the grenade starts at the camera, close to the
      // player's own colliders.
      body->ignoreCollisionsWith = ObjectsGL::_Player;  // never bounces off the thrower
      body->AddForce(forward * kThrowForce);
    }
    // The grenade template supplies the body, and the item's own template is hung on it for its
    // looks. Its Items components are removed so that the flying model does not act as an item.
    if (SceneObject* model = Instantiate(Catalogue::Templates::Item(entry.Prefab))) {
      model->GetTransform().SetParent(&grenade->GetTransform(), false);
      model->GetTransform().SetLocalPosition(Vec3(0.0f));
      for (Items* item : model->GetComponents<Items>()) Destroy(item);
      // The model rides on the grenade: its own tap collider must not collide with the body.
      for (Collider* c : model->GetComponentsInChildren<Collider>(true)) {
        c->SetEnabled(false);
        Destroy(c);
      }
    }
  }
  // The backpack entry is matched by ID and given the new count rather than reduced by one itself.
  // If both are the same object, 5 still becomes 4 and not 3. Saving comes last, once both counts
  // agree.
  entry.Cols -= 1;
  if (ObjectsGL::_BackPack) {
    if (ItemsClass* carried = ObjectsGL::FindByID(*ObjectsGL::_BackPack, entry.ID)) carried->Cols = entry.Cols;
  }
  BackPackStore::_SaveBackPack();
}

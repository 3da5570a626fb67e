/*
 * Switches the player between walking and driving through one icon, and greys that icon while its
 * car is locked. A tap goes through _Click, which picks Enter or Leave by _State. Enter stores a
 * reference to each object and component it creates, and Leave uses those references to undo the
 * entry, so a step added to one needs its counterpart in the other. TakePlayerOut lets other code
 * force the exit before a car is removed. The rest of the game follows the change through
 * ObjectsGL::_PlayerHide and the car's _PlayerControll.
 */
#include "Scripts/FPSController/HandCarDoor.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/FPSController/HandPlayer.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(HandCarDoor, cc::Component) {
  t.Field("_Car", &HandCarDoor::_Car);
  t.Field("_State", &HandCarDoor::_State);
  // The empty setters make both references read-only for tools: a write is accepted and dropped.
  t.Property<ObjectRef>("_CameraCar", [](const HandCarDoor& d) { return ObjectRef(d.CameraCar()); },
                        [](HandCarDoor&, const ObjectRef&) {});
  t.Property<ObjectRef>("_CanvasCarControll", [](const HandCarDoor& d) { return ObjectRef(d.Controls()); },
                        [](HandCarDoor&, const ObjectRef&) {});
  t.Handler("_Click", &HandCarDoor::_Click);
}

void HandCarDoor::Start() {
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) GetTransform().SetParent(&canvas->GetTransform(), false);
}

void HandCarDoor::Update() {
  // A locked car's door is greyed, its glyph faded: a tap on it does nothing, and the icon says so
  // before the player tries. It brightens when the car is unlocked (a mission car handed over).
  const Car* car = _Car.Get();
  // With no car the icon counts as unlocked, so a tap still reaches _Click, which then removes it.
  const bool locked = car && car->_Lock;
  if (auto* button = GetComponent<ui::Button>()) button->interactable = !locked;
  for (Transform* child : GetTransform().Children()) {
    auto* glyph = child->Object().GetComponent<ui::Image>();
    if (!glyph) continue;
    // Captured once, before the first fade. Every frame then scales this stored value rather than
    // the current one, so the fade can't compound: 0.8 gives 0.28 while locked and 0.8 again
    // afterwards.
    if (!mHaveGlyphAlpha) {
      mGlyphAlpha = glyph->color.a;
      mHaveGlyphAlpha = true;
    }
    glyph->color.a = locked ? mGlyphAlpha * kLockedGlyphAlpha : mGlyphAlpha;
  }
}

void HandCarDoor::_Click() {
  if (ObjectsGL::_Lifes <= 0 || ObjectsGL::_PlayerDead) return;  // no getting in or out once dead
  Car* car = _Car.Get();
  if (!car) {
    // The car it opened is gone: the icon has nothing left to do.
    Object().SetActive(false);
    Destroy(&Object());
    return;
  }
  if (car->_Lock) return;
  if (_State != 0) Leave();
  else Enter(*car);
}

// Runs only from _Click, with a car that exists and is unlocked.
void HandCarDoor::Enter(Car& car) {
  _State = 1;
  ObjectsGL::_PlayerHide = true;
  SceneObject& carObject = car.Object();

  if (SceneObject* camera = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::CameraCar))) {
    _CameraCar = camera;
    camera->GetTransform().SetParent(&carObject.GetTransform(), false);
    camera->GetTransform().SetLocalPosition({0.0f, car._CameraHeight, 0.0f});
  }

  car._PlayerControll = true;
  // The agent must be off while the player drives, or it and the mover added below would both move
  // the car.
  if (NavMeshAgent* agent = car._NavMeshAgent.Get()) {
    agent->ResetPath();  // its old goal stays behind: once left, the car stands where it was left
    agent->SetEnabled(false);
  }
  // The engine source starts silent; Leave switches it off and puts the volume back to 1.
  if (AudioSource* engine = car._AudioSource.Get()) {
    engine->SetEnabled(true);
    engine->volume = 0.0f;
  }

  auto* mover = carObject.AddComponent<CharacterController>();
  // In the car's local space, centre z 1 with radius 1 covers z from 0 to 2, ahead of the car's
  // origin.
  mover->center = {0.0f, 1.0f, 1.0f};
  mover->radius = 1.0f;
  _CharacterControllerCar = mover;

  if (SceneObject* controls = Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::CanvasCarControll))) {
    _CanvasCarControll = controls;
    if (CanvasCarControll* driving = controls->GetComponent<CanvasCarControll>()) {
      _CanvasCarControllComponent = driving;
      driving->_Car = mover;
      driving->_CarClass = &car;
    }
  }

  if (FPSController* fps = ObjectsGL::_FPSController.Get()) fps->_CanvasControllHide();

  auto* body = carObject.AddComponent<Rigidbody>();
  // Kinematic, so forces and gravity don't move the car; the mover does.
  body->isKinematic = true;
  _Rigidbody = body;

  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    player->GetTransform().SetParent(&carObject.GetTransform(), false);
    // Switched off before the position is set, the same order FPSController uses when it places
    // the player.
    if (auto* walker = player->GetComponent<CharacterController>()) walker->SetEnabled(false);
    player->GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
  }
}

void HandCarDoor::TakePlayerOut(Car& car) {
  // The player rides along as a child of the car they drive.
  if (car._PlayerControll) {
    if (HandPlayer* hand = ObjectsGL::_HandPlayer.Get()) {
      HandCarDoor* door = hand->_IcoCarDoorComponent.Get();
      // The icon may belong to another car or not be in use, so Leave runs only if it is driving
      // this very car.
      if (door && door->_State != 0 && door->_Car.Get() == &car) door->Leave();
    }
  }
  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    // After a normal Leave the player is already detached and this does nothing; it matters when
    // no matching door was found.
    if (player->GetTransform().IsChildOf(car.GetTransform())) player->GetTransform().SetParent(nullptr, true);
  }
}

// Each reference is tested separately, so the exit still completes when the car or anything
// created on entry is already gone.
void HandCarDoor::Leave() {
  _State = 0;
  ObjectsGL::_PlayerHide = false;

  if (SceneObject* camera = _CameraCar.Get()) {
    camera->SetActive(false);
    Destroy(&Object());  // the icon goes at the end of the frame; the rest of the exit still runs
  }

  if (Car* car = _Car.Get()) {
    car->_PlayerControll = false;
    if (NavMeshAgent* agent = car->_NavMeshAgent.Get()) {
      agent->SetEnabled(true);
      agent->areaMask = NavAreas::AllAreas;
    }
    if (AudioSource* engine = car->_AudioSource.Get()) {
      engine->SetEnabled(false);
      engine->volume = 1.0f;
    }
  }

  if (SceneObject* controls = _CanvasCarControll.Get()) {
    // Destruction waits for the end of the frame, so hiding the controls first takes them away at
    // once.
    controls->SetActive(false);
    Destroy(controls);
  }
  if (CharacterController* mover = _CharacterControllerCar.Get()) Destroy(mover);
  if (Rigidbody* body = _Rigidbody.Get()) Destroy(body);

  if (FPSController* fps = ObjectsGL::_FPSController.Get()) fps->_CanvasControllShow();

  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    // Keeping the world position leaves the player where they rode, 2 m above the car's origin,
    // before the walker is enabled again.
    player->GetTransform().SetParent(nullptr, true);
    if (auto* walker = player->GetComponent<CharacterController>()) walker->SetEnabled(true);
  }
}

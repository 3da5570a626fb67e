#pragma once
// The door icon on the HUD: tapping it puts the player into the car it opens (driving camera,
// driving controls, a mover on the car, the player riding along hidden) and, tapped again while
// driving, takes all of that away and sets the player down on the car.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc {
class CharacterController;
class Rigidbody;
}  // namespace cc
class Car;
class CanvasCarControll;

class HandCarDoor : public cc::Component {
 public:
  cc::Ref<Car> _Car;  // the car this icon opens; set by the hand when it makes the icon

 private:
  cc::ObjectRef _CameraCar;  // the driving camera while the player drives

 public:
  int _State = 0;  // 0 on foot, 1 driving

 private:
  cc::ObjectRef _CanvasCarControll;                           // the driving controls
  cc::Ref<CanvasCarControll> _CanvasCarControllComponent;     // their component
  cc::Ref<cc::CharacterController> _CharacterControllerCar;   // the mover added to the car on entry
  cc::Ref<cc::Rigidbody> _Rigidbody;                          // the kinematic body added to the car on entry
  static constexpr float kLockedGlyphAlpha = 0.35f;           // share of the glyph's alpha while the car is locked
  float mGlyphAlpha = 1.0f;                                   // the glyph's own alpha, taken at the first update
  bool mHaveGlyphAlpha = false;

 public:
  void Start() override;
  /// Greys the icon while its car is locked (the button not interactable, the glyph faded).
  void Update() override;
  /// The icon's button: gets in, or out while driving. Ignored for a locked car and while the
  /// player is dead; an icon whose car is gone removes itself.
  void _Click();
  /// Takes the player out of the car (also used when the car goes while the player drives it).
  void Leave();
  /// Takes the player out of `car` before it goes, whatever the player's state (dead included):
  /// the door's exit steps when they drive it, and in any case the player leaves its hierarchy,
  /// so removing the car never removes the player with it.
  static void TakePlayerOut(Car& car);

  // Read-only views of the private state, for tools and tests.
  cc::SceneObject* CameraCar() const { return _CameraCar.Get(); }
  cc::SceneObject* Controls() const { return _CanvasCarControll.Get(); }
  cc::CharacterController* Mover() const { return _CharacterControllerCar.Get(); }
  cc::Rigidbody* Body() const { return _Rigidbody.Get(); }

 private:
  void Enter(Car& car);
};

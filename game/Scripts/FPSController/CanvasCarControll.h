#pragma once
// The driving controls and the driving model: four on-screen buttons (accelerate, brake/reverse,
// left, right), fed also by keys and the gamepad, move the driven car through the character
// controller added to it on entry.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {
class CharacterController;
}
class Car;

class CanvasCarControll : public cc::Component {
 public:
  cc::Ref<cc::CharacterController> _Car;  // the mover added to the driven car
  cc::Ref<Car> _CarClass;                 // the driven car
  float _Speed = 0.0f;                    // signed speed, m/s: positive forward

 private:
  cc::Vec3 _MoveDirection{0.0f};  // travel direction of the last step plus the downward pull
  float _SpeedRotation = 0.0f;    // steering divisor by speed band: 2, 4 or 8

 public:
  bool _ClickUP = false;     // accelerate held
  bool _ClickDown = false;   // brake / reverse held
  bool _ClickLeft = false;   // steer left held
  bool _ClickRight = false;  // steer right held

  void Start() override;
  void Update() override;

  void _UpDown() { _ClickUP = true; }
  void _UpUp() { _ClickUP = false; }
  void _DownDown() { _ClickDown = true; }
  void _DownUp() { _ClickDown = false; }
  void _LeftDown() { _ClickLeft = true; }
  void _LeftUp() { _ClickLeft = false; }
  void _RightDown() { _ClickRight = true; }
  void _RightUp() { _ClickRight = false; }

  // Read-only views of the private state, for tools and tests.
  cc::Vec3 MoveDirection() const { return _MoveDirection; }
  float SpeedRotation() const { return _SpeedRotation; }
};

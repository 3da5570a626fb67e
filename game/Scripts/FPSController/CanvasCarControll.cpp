/*
 * Drives a car from four button flags. Each frame Update turns the pedal flags into a signed
 * speed, negative in reverse, then steers the car's transform, sets the engine volume and moves
 * the character controller. It needs both _Car and _CarClass, and _Speed carries over between
 * frames.
 */
#include "Scripts/FPSController/CanvasCarControll.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {
// Setter that discards the value, so writing these two properties through the registration changes
// nothing.
template <class V>
void ReadOnly(CanvasCarControll&, const V&) {}
}  // namespace

CC_REGISTER_COMPONENT(CanvasCarControll, cc::Component) {
  t.Field("_Car", &CanvasCarControll::_Car);
  t.Field("_CarClass", &CanvasCarControll::_CarClass);
  t.Field("_Speed", &CanvasCarControll::_Speed);
  t.Property<Vec3>("_MoveDirection", [](const CanvasCarControll& c) { return c.MoveDirection(); }, &ReadOnly<Vec3>);
  t.Property<float>("_SpeedRotation", [](const CanvasCarControll& c) { return c.SpeedRotation(); }, &ReadOnly<float>);
  t.Field("_ClickUP", &CanvasCarControll::_ClickUP);
  t.Field("_ClickDown", &CanvasCarControll::_ClickDown);
  t.Field("_ClickLeft", &CanvasCarControll::_ClickLeft);
  t.Field("_ClickRight", &CanvasCarControll::_ClickRight);
  t.Handler("_UpDown", &CanvasCarControll::_UpDown);
  t.Handler("_UpUp", &CanvasCarControll::_UpUp);
  t.Handler("_DownDown", &CanvasCarControll::_DownDown);
  t.Handler("_DownUp", &CanvasCarControll::_DownUp);
  t.Handler("_LeftDown", &CanvasCarControll::_LeftDown);
  t.Handler("_LeftUp", &CanvasCarControll::_LeftUp);
  t.Handler("_RightDown", &CanvasCarControll::_RightDown);
  t.Handler("_RightUp", &CanvasCarControll::_RightUp);
}

void CanvasCarControll::Start() { ObjectsGL::_CanvasCarControll = this; }

namespace {
// The frame rate the steering's degrees-per-frame were tuned at.
constexpr float kTurnFramesPerSecond = 60.0f;
}  // namespace

void CanvasCarControll::Update() {
  CharacterController* mover = _Car.Get();
  Car* car = _CarClass.Get();
  if (!mover || !car) return;  // the car is gone: nothing to drive

  const float dt = Time::deltaTime;
  float v = _Speed;
  // Pressing against the current motion brakes at 6 per second; otherwise the pedal adds 2 per
  // second.
  if (_ClickUP) v += dt * (v < 0.0f ? 6.0f : 2.0f);
  if (_ClickDown) v -= dt * (v > 0.0f ? 6.0f : 2.0f);
  float a = 0.0f;
  bool rolled = true;
  if (!_ClickUP && !_ClickDown) {
    if (v > 0.0f) v -= dt;
    if (v < 0.0f) v += dt;
    // Coasting loses 1 per second, and this band ends it at exactly zero instead of jittering
    // around it.
    if (std::abs(v) <= 0.2f) {
      v = 0.0f;
      rolled = false;  // stopped: straight on to the engine volume with a = 0
    }
  }
  Transform& t = car->GetTransform();
  if (rolled) {
    a = std::abs(v);
    if (v != 0.0f) {
      // At v = 5 the divisor is 4: 1.25 degrees per 1/60 s, or 75 degrees a second. A negative v
      // flips the turn, so steering mirrors in reverse.
      _SpeedRotation = a <= 3.0f ? 2.0f : (a <= 6.0f ? 4.0f : 8.0f);
      if (v > 10.0f) v = 10.0f;
      // v / _SpeedRotation degrees per 1/60 s: the car turns as fast at 30 or 160 frames a second as at 60.
      const float turn = v / _SpeedRotation * dt * kTurnFramesPerSecond;
      if (_ClickLeft) t.SetRotation(QuatFromEuler({0.0f, t.LocalEulerAngles().y - turn, 0.0f}));
      if (_ClickRight) t.SetRotation(QuatFromEuler({0.0f, t.LocalEulerAngles().y + turn, 0.0f}));
    }
  }
  _Speed = v;

  // Above 1 the volume keeps its last value.
  if (a <= 1.0f) {
    if (AudioSource* engine = car->_AudioSource.Get()) engine->volume = a;
  }
  // The sign of v goes into the direction because a is a magnitude.
  _MoveDirection = v >= 0.0f ? t.Forward() : -t.Forward();
  _MoveDirection.y -= 2300.0f * dt;
  // A stopped car gets no Move, so the downward pull acts only while it rolls.
  if (a > 0.0f) mover->Move(a * _MoveDirection * dt);
}
